/*
 * Runs Form2 on the stack, either modally or just long enough to save its picture.
 */
#include "gui/list_up/list_up_window.h"

#include <QCoreApplication>

#include "gui/list_up/form2.h"

namespace rivenor {

void ShowListUpWindow(const std::u16string& folder, QWidget* owner) {
    Form2 form(folder, owner);
    form.exec();
}

bool SaveListUpScreenshot(const std::u16string& folder, QWidget* owner, const QString& file) {
    Form2 form(folder, owner);
    form.show();
    // Lets pending show, layout and paint events run before the grab.
    QCoreApplication::processEvents();
    const bool saved = form.grab().save(file, "PNG");
    form.close();
    return saved;
}

}  // namespace rivenor
