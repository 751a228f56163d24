// Windows reads each folder of a walk by its full path (EnumerateFolder). A junction or
// link met on the way is followed by every call that takes a path, wherever it stands on
// it, so each subfolder is first opened and told by where it leads: below the root, it
// must be where the root's own final path and the listed names say, or it is refused.
// The listing marks only name surrogates as links (win32::ListedAttributes), so cloud
// placeholder folders are entered like any other.

#include "platform/folder_reader.h"

#include "platform/file_system.h"
#include "platform/folder_walk.h"
#include "platform/win32/win32_api.h"

namespace rivenor::platform {

namespace {

HANDLE OpenFolder(const std::u16string& folder, DWORD flags) {
    return CreateFileW(win32::ApiPath(folder).c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

}  // namespace

WalkRoot::~WalkRoot() {
    if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

// A chosen junction is followed; the root is held open so that it stays the folder whose
// final path the subfolders are checked against.
FsResult WalkRoot::Open(const std::u16string& folder) {
    path_ = folder;
    if (win32::Injected(FsCall::OpenDir, folder)) return win32::LastError();
    HANDLE root = OpenFolder(folder, 0);
    if (root == INVALID_HANDLE_VALUE) return win32::LastError();
    handle_ = reinterpret_cast<std::intptr_t>(root);
    finalPath_ = win32::FinalPath(root).value_or(std::u16string());
    return FsResult::Success();
}

bool WalkRoot::Identity(FileIdentity& identity) const {
    BY_HANDLE_FILE_INFORMATION info;
    if (handle_ == -1 || !GetFileInformationByHandle(reinterpret_cast<HANDLE>(handle_), &info))
        return false;
    identity = FileIdentity{};
    identity.device = info.dwVolumeSerialNumber;
    identity.file = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    return true;
}

FsResult ReadFolder(const WalkRoot& root, NativeView relative, FolderListing& listing) {
    listing.clear();
    const std::u16string folder = root.Path() + std::u16string(relative);
    const auto add = [&](std::u16string_view name, std::uint32_t attributes) {
        listing.Add(name, attributes);
    };
    if (relative.empty() || root.finalPath_.empty())
        return EnumerateFolder(folder, add,
                               relative.empty() ? LinkedFolder::Follow : LinkedFolder::Refuse);
    // The search goes by the path, so the folder is told before and after it: a link put
    // on the way meanwhile shows in one of the two, and what was read is dropped.
    const std::u16string expected = win32::FinalPathBelow(root.finalPath_, relative);
    const auto leadsThere = [&] {
        const win32::ScopedHandle opened(OpenFolder(folder, FILE_FLAG_OPEN_REPARSE_POINT));
        return opened.valid() && win32::LeadsTo(opened.get(), expected);
    };
    if (!leadsThere()) return FsResult::Failure(ERROR_CANT_ACCESS_FILE);
    const FsResult read = EnumerateFolder(folder, add, LinkedFolder::Refuse);
    if (!leadsThere()) {
        listing.clear();
        return FsResult::Failure(ERROR_CANT_ACCESS_FILE);
    }
    return read;
}

void PrepareWalkThread(const WalkRoot&) {}

void PretendOpenat2MissingForTesting(bool) {}

bool ListingsNeedSorting() { return false; }

}  // namespace rivenor::platform
