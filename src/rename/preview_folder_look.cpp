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
    // A folder changed while it was listed may have been listed half old, half new; one
    // written to just now may be written to again without its last write moving.
    platform::FileIdentity after;
    kept_ = stamped && listing_.Listed && FolderStamp(folder, after) && after == stamp &&
            platform::LastWriteSettled(stamp.modified);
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
    // One look-up per name; a node of the map stays where it is while others are added.
    std::vector<const ShownTarget*> found(names.size(), nullptr);
    std::vector<std::u16string> unseen;
    std::vector<std::size_t> unseenAt;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (const auto known = looked_.find(names[i]); known != looked_.end()) {
            found[i] = &known->second;
        } else {
            unseen.push_back(names[i]);
            unseenAt.push_back(i);
        }
    }
    // The old log counts as bearing no file, whatever the look at it found.
    ShownTargets looks = rivenor::TargetsAsShown(folder_, unseen, {});
    for (std::size_t k = 0; k < looks.size(); ++k) {
        const auto [at, added] = looked_.try_emplace(looks[k].Name, std::move(looks[k]));
        found[unseenAt[k]] = &at->second;
    }
    std::u16string scratch, goneScratch;
    const std::u16string_view goneKey =
        goneName.empty() ? std::u16string_view() : platform::FolderNameKey(goneName, goneScratch);
    ShownTargets targets;
    targets.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!goneKey.empty() && platform::FolderNameKey(names[i], scratch) == goneKey) {
            targets.push_back({names[i], false, {}});
        } else {
            targets.push_back(*found[i]);
        }
    }
    return targets;
}

}  // namespace rivenor
