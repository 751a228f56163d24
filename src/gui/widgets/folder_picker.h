#pragma once
// The folder chooser of the list-up window: modal to its owner, folders only, opened on
// an initial folder; gives the chosen folder's path, or the empty string on cancel.

#include <QString>
#include <functional>
#include <string>

class QWidget;

namespace rivenor {

std::u16string BrowseForFolder(QWidget* owner, const std::u16string& instruction,
                               const std::u16string& initialFolder);

// The window calls the chooser through this, so tests can answer in its place.
using FolderPicker = std::function<std::u16string(QWidget* owner, const std::u16string& instruction,
                                                  const std::u16string& initialFolder)>;

}  // namespace rivenor
