// Windows reads each folder of a walk by its full path (EnumerateFolder); a subfolder
// that has become a junction or link since it was listed is refused there. The listing
// marks only name surrogates as links (win32::ListedAttributes), so cloud placeholder
// folders are entered like any other.

#include "platform/folder_reader.h"

#include "platform/file_system.h"
#include "platform/folder_walk.h"
#include "platform/win32/win32_api.h"

namespace rivenor::platform {

WalkRoot::~WalkRoot() = default;

FsResult WalkRoot::Open(const std::u16string& folder) {
    path_ = folder;
    handle_ = 0;  // nothing to hold open: every folder is read by its full path
    return FsResult::Success();
}

bool WalkRoot::Identity(FileIdentity&) const { return false; }

FsResult ReadFolder(const WalkRoot& root, NativeView relative, FolderListing& listing) {
    listing.clear();
    const std::u16string folder = root.Path() + std::u16string(relative);
    return EnumerateFolder(
        folder,
        [&](std::u16string_view name, std::uint32_t attributes) { listing.Add(name, attributes); },
        relative.empty() ? LinkedFolder::Follow : LinkedFolder::Refuse);
}

void PrepareWalkThread(const WalkRoot&) {}

void PretendOpenat2MissingForTesting(bool) {}

bool ListingsNeedSorting() { return false; }

}  // namespace rivenor::platform
