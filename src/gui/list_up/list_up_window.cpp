#include "gui/list_up/list_up_window.h"

#include <QCoreApplication>

#include "gui/list_up/form2.h"
#include "gui/main_window/browser_panel.h"
#include "gui/main_window/file_list.h"
#include "gui/main_window/form1.h"

namespace rivenor {

void ShowListUpWindow(Form1& owner) {
    Form2 form(owner.Browser().File1()->Path(), &owner);
    form.exec();
}

bool SaveListUpScreenshot(Form1& owner, const QString& file) {
    Form2 form(owner.Browser().File1()->Path(), &owner);
    form.show();
    QCoreApplication::processEvents();
    const bool saved = form.grab().save(file, "PNG");
    form.close();
    return saved;
}

}  // namespace rivenor
