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
      drive1_(PlaceControl<DriveList>(window, QStringLiteral("Drive1"),
                                      twips.Rect(120, 120, 2175, 300))),
      dir1_(PlaceControl<FolderList>(window, QStringLiteral("Dir1"),
                                     twips.Rect(120, 600, 2175, 1920))),
      file1_(PlaceControl<FileList>(window, QStringLiteral("File1"),
                                    twips.Rect(2400, 120, 2055, 2250))) {
    drive1_->SetVolumes(std::move(volumes));
    if (!dir1_->SetPath(startFolder)) {
        const auto chain = FolderChain(startFolder);
        // Should even this folder fail, the lists stay empty until the user picks one.
        (void)dir1_->SetPath(chain.empty() ? std::u16string(platform::PathSeparatorString())
                                           : chain.front());
    }
    // A folder File1 cannot list shows as an empty list, as it would later.
    (void)file1_->SetPath(dir1_->Path());
    {
        const QSignalBlocker blocker(drive1_);
        drive1_->SetDrive(dir1_->Path());
    }
    currentFolderOfDrive_[drive1_->DriveOf(dir1_->Path())] = dir1_->Path();

    connect(drive1_, &QComboBox::currentIndexChanged, this, [this] { OnDriveChanged(); });
    connect(dir1_, &FolderList::pathChanged, this, [this] { OnFolderChanged(); });
    connect(dir1_, &FolderList::openRefused, this, &BrowserPanel::Refuse);
    connect(dir1_, &FolderList::entryClicked, this, [this] { file1_->Refresh(); });
    connect(file1_, &QAbstractItemView::pressed, this, [this] {
        // File1 has listed its folder, so Dir1 can open it; a refusal keeps Dir1 where it is.
        if (dir1_->Path() != file1_->Path()) (void)dir1_->SetPath(file1_->Path());
    });
    connect(dir1_, &DropListView::pathsDropped, this, &BrowserPanel::DropOnFolderList);
    connect(file1_, &DropListView::pathsDropped, this, &BrowserPanel::DropOnFileList);
}

std::vector<FileEntry> BrowserPanel::FileEntries() const {
    std::vector<FileEntry> entries;
    const std::vector<bool> selected = file1_->SelectedFlags();
    entries.reserve(selected.size());
    for (std::size_t i = 0; i < selected.size(); ++i) {
        entries.push_back({file1_->List(static_cast<int>(i)), selected[i]});
    }
    return entries;
}

void BrowserPanel::ShowNearestReadableFolder() {
    const std::u16string shown = file1_->Path();
    if (platform::IsFolder(shown)) return;
    const std::vector<std::u16string> chain = FolderChain(shown);
    for (auto folder = chain.rbegin(); folder != chain.rend(); ++folder) {
        if (!dir1_->SetPath(*folder)) continue;
        FollowDrive(*folder);
        // Dir1 has just read it; should File1 fail too, the next folder up is no better.
        (void)file1_->SetPath(dir1_->Path());
        return;
    }
}

bool BrowserPanel::OpenDrive(const std::u16string& mountPoint) {
    if (mountPoint.empty()) return false;
    const auto remembered = currentFolderOfDrive_.find(mountPoint);
    if (remembered != currentFolderOfDrive_.end() && dir1_->SetPath(remembered->second))
        return true;
    return dir1_->SetPath(mountPoint).ok();
}

// A drive that cannot be opened sends the list back, silently, to the drive of the
// folder that was open.
void BrowserPanel::OnDriveChanged() {
    const std::u16string previous = dir1_->Path();
    if (OpenDrive(drive1_->Drive()) || inDriveChange_) return;
    inDriveChange_ = true;
    drive1_->SetDrive(previous);
    inDriveChange_ = false;
}

// Dir1 listed the folder but File1 may still fail to (the folder changed in between):
// then Dir1 goes back to File1's folder, so that the lists never show two folders.
void BrowserPanel::OnFolderChanged() {
    const std::u16string opened = dir1_->Path();
    if (const platform::FsResult listed = file1_->SetPath(opened); !listed) {
        if (inFolderChange_) return;
        inFolderChange_ = true;
        // Back to the folder File1 still shows; the refusal below tells the user.
        (void)dir1_->SetPath(file1_->Path());
        FollowDrive(file1_->Path());
        inFolderChange_ = false;
        Refuse(opened, listed);
        return;
    }
    const std::u16string drive = drive1_->DriveOf(opened);
    if (!drive.empty()) currentFolderOfDrive_[drive] = opened;
}

bool BrowserPanel::OpenFolder(const std::u16string& folder) {
    const platform::FsResult opened = dir1_->SetPath(folder);
    if (!opened) {
        Refuse(folder, opened);
        return false;
    }
    // File1 may have refused it, sending Dir1 back.
    return TrimFolderPath(folder) == file1_->Path();
}

void BrowserPanel::Refuse(const std::u16string& folder, platform::FsResult why) {
    emit folderRefused(FolderNotOpenedMessage(TrimFolderPath(folder), why));
}

void BrowserPanel::FollowDrive(const std::u16string& path) {
    const std::u16string drive = drive1_->DriveOf(dir1_->Path());
    if (!drive.empty() && drive1_->Drive() == drive) return;
    drive1_->SetDrive(dir1_->Path());
    // The folder Dir1 showed before the drive moved; its callers check what it shows.
    (void)dir1_->SetPath(path);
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
    file1_->Refresh();

    // Only dropped files that lie in the opened folder are selected: a file of the same
    // name elsewhere must not select an unrelated entry.
    const std::u16string opened = TrimFolderPath(file1_->Path());
    std::unordered_map<std::u16string, int> entryOfName;
    for (int entry = file1_->ListCount() - 1; entry >= 0; --entry)
        entryOfName[file1_->List(entry)] = entry;
    std::vector<int> rows;
    for (const std::u16string& path : paths) {
        if (RemoveFileSpec(path) != opened) continue;
        const auto found = entryOfName.find(PathLeaf(path));
        if (found != entryOfName.end()) rows.push_back(found->second);
    }
    file1_->SelectRows(rows);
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
