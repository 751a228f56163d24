/*
 * Opens a Form2 on the path of the owner's File1, either modally or just long enough to save a
 * picture of it.
 */
#include "listup/window/list_up_window.h"

#include <QCoreApplication>

#include "app/browser_panel.h"
#include "app/file_list.h"
#include "app/form1.h"
#include "listup/window/form2.h"

namespace rivenor {

void ShowListUpWindow(Form1& owner) {
    Form2 form(owner.Browser().File1()->Path(), &owner);
    form.exec();
}

bool SaveListUpScreenshot(Form1& owner, const QString& file) {
    Form2 form(owner.Browser().File1()->Path(), &owner);
    form.show();
    // Nothing runs an event loop here, so pending show and paint events are handled now.
    QCoreApplication::processEvents();
    const bool saved = form.grab().save(file, "PNG");
    form.close();
    return saved;
}

}  // namespace rivenor
