#include "gui/widgets/folder_picker.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

#include "common/strings.h"
#include "gui/widgets/qt_strings.h"

namespace rivenor {

std::u16string BrowseForFolder(QWidget* owner, const std::u16string& instruction,
                               const std::u16string& initialFolder) {
    QFileDialog dialog(owner, ToQString(instruction));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Opening the chooser in the folder makes it the selection: confirming at once
    // gives it back unchanged.
    dialog.setDirectory(ToQString(initialFolder));
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return {};
    return CutAtNul(ToU16(QDir::toNativeSeparators(chosen.front())));
}

}  // namespace rivenor
