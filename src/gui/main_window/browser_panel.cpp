#include "gui/main_window/browser_panel.h"

#include <QSignalBlocker>
#include <unordered_map>

#include "common/strings.h"
#include "gui/main_window/browser_paths.h"
#include "gui/widgets/window_layout.h"
#include "platform/error_kind.h"
#include "platform/file_system.h"

namespace rivenor {

BrowserPanel::BrowserPanel(QWidget* window, const Twips& twips, std::vector<Volume> volumes,
                           const std::u16string& startFolder)
    : QObject(window),
      driveBox_(PlaceControl<DriveList>(window, QStringLiteral("Drive1"),
                                        twips.Rect(120, 120, 2175, 300))),
      folderView_(PlaceControl<FolderList>(window, QStringLiteral("Dir1"),
                                           twips.Rect(120, 600, 2175, 1920))),
      fileView_(PlaceControl<FileList>(window, QStringLiteral("File1"),
                                       twips.Rect(2400, 120, 2055, 2250))) {
    driveBox_->SetVolumes(std::move(volumes));
    if (!folderView_->SetPath(startFolder)) {
        const auto chain = FolderChain(startFolder);
        // Should even this folder fail, the lists stay empty until the user picks one.
        (void)folderView_->SetPath(chain.empty() ? std::u16string(platform::PathSeparatorString())
                                                 : chain.front());
    }
    // A folder File1 cannot list shows as an empty list, as it would later.
    (void)fileView_->SetPath(folderView_->Path());
    {
        const QSignalBlocker blocker(driveBox_);
        driveBox_->SetDrive(folderView_->Path());
    }
    currentFolderOfDrive_[driveBox_->DriveOf(folderView_->Path())] = folderView_->Path();

    connect(driveBox_, &QComboBox::currentIndexChanged, this, [this] { OnDriveChanged(); });
    connect(folderView_, &FolderList::pathChanged, this, [this] { OnFolderChanged(); });
    connect(folderView_, &FolderList::openRefused, this, &BrowserPanel::Refuse);
    connect(folderView_, &FolderList::entryClicked, this, [this] { fileView_->Refresh(); });
    connect(fileView_, &QAbstractItemView::pressed, this, [this] {
        // File1 has listed its folder, so Dir1 can open it; a refusal keeps Dir1 where it is.
        if (folderView_->Path() != fileView_->Path()) (void)folderView_->SetPath(fileView_->Path());
    });
    connect(folderView_, &DropListView::pathsDropped, this, &BrowserPanel::DropOnFolderList);
    connect(fileView_, &DropListView::pathsDropped, this, &BrowserPanel::DropOnFileList);
}

std::vector<FileEntry> BrowserPanel::FileEntries() const {
    std::vector<FileEntry> entries;
    const std::vector<bool> selected = fileView_->SelectedFlags();
    entries.reserve(selected.size());
    for (std::size_t i = 0; i < selected.size(); ++i) {
        entries.push_back({fileView_->List(static_cast<int>(i)), selected[i]});
    }
    return entries;
}

void BrowserPanel::ShowNearestReadableFolder() {
    const std::u16string shown = fileView_->Path();
    if (platform::IsFolder(shown)) return;
    const std::vector<std::u16string> chain = FolderChain(shown);
    for (auto folder = chain.rbegin(); folder != chain.rend(); ++folder) {
        if (!folderView_->SetPath(*folder)) continue;
        FollowDrive(*folder);
        // Dir1 has just read it; should File1 fail too, the next folder up is no better.
        (void)fileView_->SetPath(folderView_->Path());
        return;
    }
}

bool BrowserPanel::OpenDrive(const std::u16string& mountPoint) {
    if (mountPoint.empty()) return false;
    const auto remembered = currentFolderOfDrive_.find(mountPoint);
    if (remembered != currentFolderOfDrive_.end() && folderView_->SetPath(remembered->second))
        return true;
    return folderView_->SetPath(mountPoint).ok();
}

// A drive that cannot be opened sends the list back, silently, to the drive of the
// folder that was open.
void BrowserPanel::OnDriveChanged() {
    const std::u16string previous = folderView_->Path();
    if (OpenDrive(driveBox_->Drive()) || inDriveChange_) return;
    inDriveChange_ = true;
    driveBox_->SetDrive(previous);
    inDriveChange_ = false;
}

// Dir1 listed the folder but File1 may still fail to (the folder changed in between):
// then Dir1 goes back to File1's folder, so that the lists never show two folders.
void BrowserPanel::OnFolderChanged() {
    const std::u16string opened = folderView_->Path();
    if (const platform::FsResult listed = fileView_->SetPath(opened); !listed) {
        if (inFolderChange_) return;
        inFolderChange_ = true;
        // Back to the folder File1 still shows; the refusal below tells the user.
        (void)folderView_->SetPath(fileView_->Path());
        FollowDrive(fileView_->Path());
        inFolderChange_ = false;
        Refuse(opened, listed);
        return;
    }
    const std::u16string drive = driveBox_->DriveOf(opened);
    if (!drive.empty()) currentFolderOfDrive_[drive] = opened;
}

bool BrowserPanel::OpenFolder(const std::u16string& folder) {
    const platform::FsResult opened = folderView_->SetPath(folder);
    if (!opened) {
        Refuse(folder, opened);
        return false;
    }
    // File1 may have refused it, sending Dir1 back.
    return TrimFolderPath(folder) == fileView_->Path();
}

void BrowserPanel::Refuse(const std::u16string& folder, platform::FsResult why) {
    emit folderRefused(FolderNotOpenedMessage(TrimFolderPath(folder), why));
}

void BrowserPanel::FollowDrive(const std::u16string& path) {
    const std::u16string drive = driveBox_->DriveOf(folderView_->Path());
    if (!drive.empty() && driveBox_->Drive() == drive) return;
    driveBox_->SetDrive(folderView_->Path());
    // The folder Dir1 showed before the drive moved; its callers check what it shows.
    (void)folderView_->SetPath(path);
}

void BrowserPanel::DropOnFolderList(const std::vector<std::u16string>& paths) {
    if (paths.empty()) return;
    const std::u16string& folder = paths.front();
    if (!FolderList::NamesListedFolder(folder)) return;
    // A folder that exists but cannot be read keeps the current one.
    if (!OpenFolder(folder)) return;
    FollowDrive(folder);
}

void BrowserPanel::DropOnFileList(const std::vector<std::u16string>& paths) {
    if (paths.empty()) return;
    if (!platform::NormalFileExists(paths.front())) return;
    const std::u16string folder = RemoveFileSpec(paths.front());
    if (folder.empty()) return;
    if (!OpenFolder(folder)) return;
    FollowDrive(folder);
    fileView_->Refresh();

    // Only dropped files that lie in the opened folder are selected: a file of the same
    // name elsewhere must not select an unrelated entry.
    const std::u16string opened = TrimFolderPath(fileView_->Path());
    std::unordered_map<std::u16string, int> entryOfName;
    for (int entry = fileView_->ListCount() - 1; entry >= 0; --entry)
        entryOfName[fileView_->List(entry)] = entry;
    std::vector<int> rows;
    for (const std::u16string& path : paths) {
        if (RemoveFileSpec(path) != opened) continue;
        const auto found = entryOfName.find(PathLeaf(path));
        if (found != entryOfName.end()) rows.push_back(found->second);
    }
    fileView_->SelectRows(rows);
}

std::u16string FolderNotOpenedMessage(const std::u16string& folder, platform::FsResult why) {
    std::u16string text = u"'" + VisibleText(folder) + u"'を開けませんでした。";
    switch (platform::KindOfError(why.error)) {
        case platform::ErrorKind::AccessDenied:
            return text + u"アクセスが拒否されました。";
        case platform::ErrorKind::NotFound:
            return text + u"フォルダが見つかりません。";
        case platform::ErrorKind::NotAFolder:
            return text + u"フォルダではありません。";
        case platform::ErrorKind::Other:
            break;
    }
    return text + u"フォルダを読み取ることが出来ません。 Err=" +
           FormatDecimal(static_cast<std::int64_t>(why.error));
}

}  // namespace rivenor
