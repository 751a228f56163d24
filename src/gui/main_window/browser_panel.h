#pragma once
// The drive, folder and file lists of the main window, kept in step: the folder list
// follows the drive list, the file list follows the folder list; files and folders
// dropped from a file manager open their folder.

#include <QObject>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gui/main_window/drive_list.h"
#include "gui/main_window/file_list.h"
#include "gui/main_window/folder_list.h"
#include "gui/widgets/twips.h"
#include "rename/rename_run.h"

namespace rivenor {

class BrowserPanel : public QObject {
    Q_OBJECT
public:
    // Creates Drive1, Dir1 and File1 in `window` and opens `startFolder` (falling back
    // to the root when it cannot be read).
    BrowserPanel(QWidget* window, const Twips& twips, std::vector<Volume> volumes,
                 const std::u16string& startFolder);

    DriveList* DriveBox() const { return driveBox_; }
    FolderList* FolderView() const { return folderView_; }
    FileList* FileView() const { return fileView_; }

    // The folder that the lists show and every run acts on: File1's, which Dir1 follows.
    const std::u16string& Folder() const { return fileView_->Path(); }

    // The entries of File1 in list order with their selected flags.
    std::vector<FileEntry> FileEntries() const;

    // When File1's folder is gone (another program deleted or renamed it), opens the
    // nearest folder above it that can be read, in all three lists. Nothing otherwise.
    void ShowNearestReadableFolder();

    // The drop handlers, also reachable without a drag.
    void DropOnFolderList(const std::vector<std::u16string>& paths);
    void DropOnFileList(const std::vector<std::u16string>& paths);

signals:
    // The user asked for a folder that cannot be listed; all three lists stay on Folder().
    void folderRefused(const std::u16string& message);

private:
    // Opens `folder` in Dir1 (and so in File1); says why when it cannot be listed.
    bool OpenFolder(const std::u16string& folder);
    void Refuse(const std::u16string& folder, platform::FsResult why);
    void OnDriveChanged();
    void OnFolderChanged();
    // Opens the current folder of a drive: the folder last open on it, or its root.
    bool OpenDrive(const std::u16string& mountPoint);
    // Moves Drive1 to the volume of Dir1's folder and reopens `path`, which the drive
    // change may have moved away from.
    void FollowDrive(const std::u16string& path);

    DriveList* driveBox_;
    FolderList* folderView_;
    FileList* fileView_;
    std::map<std::u16string, std::u16string> currentFolderOfDrive_;
    bool inDriveChange_ = false;
    bool inFolderChange_ = false;
};

// "'folder'を開けませんでした。" and the reason, for a folder that cannot be listed.
std::u16string FolderNotOpenedMessage(const std::u16string& folder, platform::FsResult why);

}  // namespace rivenor
