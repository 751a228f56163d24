#include "rename/preview_folder_look.h"

#include "platform/file_system.h"

namespace rivenor {

namespace {

// The folder's own identity: its last write moves whenever an entry is made, removed or
// renamed, and the number tells a folder made anew under the same path.
bool FolderStamp(const std::u16string& folder, platform::FileIdentity& stamp) {
    std::u16string path = folder;
    while (path.size() > 1 && (path.back() == u'/' || path.back() == u'\\')) path.pop_back();
    return platform::GetFileIdentity(path, stamp).ok();
}

}  // namespace

const FolderListing& PreviewFolderLook::Listing(const std::u16string& folder) {
    platform::FileIdentity stamp;
    const bool stamped = FolderStamp(folder, stamp);
    reused_ = kept_ && stamped && folder == folder_ && stamp == stamp_;
    if (reused_) return listing_;
    listing_ = ListFolder(folder);
    // A folder changed while it was listed may have been listed half old, half new.
    platform::FileIdentity after;
    kept_ = stamped && listing_.Listed && FolderStamp(folder, after) && after == stamp;
    folder_ = folder;
    stamp_ = stamp;
    foldsCase_ = platform::FolderFoldsCase(folder, listing_.Names);
    nameLimit_ = platform::MaxNameLength(folder);
    looked_.clear();
    return listing_;
}

ShownTargets PreviewFolderLook::TargetsAsShown(const std::vector<std::u16string>& names,
                                               std::u16string_view goneName) {
    if (!kept_) return rivenor::TargetsAsShown(folder_, names, goneName);
    ShownTargets targets;
    targets.reserve(names.size());
    std::vector<std::u16string> unseen;
    for (const std::u16string& name : names) {
        if (!looked_.contains(name)) unseen.push_back(name);
    }
    // The old log counts as bearing no file, whatever the look at it found.
    for (ShownTarget& target : rivenor::TargetsAsShown(folder_, unseen, {}))
        looked_.emplace(target.Name, std::move(target));
    std::u16string scratch, goneScratch;
    const std::u16string_view goneKey =
        goneName.empty() ? std::u16string_view() : platform::FolderNameKey(goneName, goneScratch);
    for (const std::u16string& name : names) {
        if (!goneKey.empty() && platform::FolderNameKey(name, scratch) == goneKey) {
            targets.push_back({name, false, {}});
        } else {
            targets.push_back(looked_.at(name));
        }
    }
    return targets;
}

}  // namespace rivenor
