/*
 * Takes a snapshot of which file bears which target name, and later holds a fresh look at the
 * folder against it. A caller keeps the snapshot from TargetsAsShown and passes it back; nothing
 * is stored here between calls. When the targets are not at hand, FolderAsShown works them out
 * from the selection or a new listing, then compares. Comparison goes position by position, so a
 * changed order counts as a change.
 */
#include "rename/shown_targets.h"

#include <algorithm>
#include <functional>

#include "rename/rename_targets.h"

namespace rivenor {

namespace {

// The path is plain concatenation, so `folder` must already end with a separator. A look that
// fails for whatever reason counts as no file.
ShownTarget TargetNow(const std::u16string& folder, const std::u16string& name) {
    ShownTarget target{name, false, {}};
    target.Present = platform::GetFileIdentity(folder + name, target.Identity).ok();
    if (!target.Present) target.Identity = {};
    return target;
}

// Contents and times may change: the plan is about which file bears which name.
bool SameTarget(const ShownTarget& shown, const ShownTarget& now) {
    // Two absent targets match by name alone, as there is no identity to compare.
    return now.Name == shown.Name && now.Present == shown.Present &&
           (!now.Present || now.Identity.SameFile(shown.Identity));
}

bool SameTarget(const ShownTarget& shown, const std::u16string& folder,
                const std::u16string& name) {
    // The name test comes first and spares the look at the file when it fails.
    return shown.Name == name && SameTarget(shown, TargetNow(folder, name));
}

bool SameTargets(const ShownTargets& shown, const std::u16string& folder, std::size_t count,
                 const std::function<const std::u16string&(std::size_t)>& nameAt) {
    // Both loops index `shown` by `count`, so the lengths must agree before they start.
    if (shown.size() != count) return false;
    // Names first: a change there is found without a look at any file.
    for (std::size_t i = 0; i < count; ++i) {
        if (shown[i].Name != nameAt(i)) return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!SameTarget(shown[i], folder, nameAt(i))) return false;
    }
    return true;
}

}  // namespace

ShownTargets TargetsAsShown(const std::u16string& folder, const std::vector<std::u16string>& names,
                            std::u16string_view goneName) {
    ShownTargets targets;
    targets.reserve(names.size());
    for (const std::u16string& name : names) {
        // The file may still exist at this moment, so it is marked absent without a look. An empty
        // `goneName` excludes nothing.
        if (!goneName.empty() &&
            platform::FolderNameKey(name) == platform::FolderNameKey(goneName)) {
            targets.push_back({name, false, {}});
        } else {
            targets.push_back(TargetNow(folder, name));
        }
    }
    return targets;
}

bool SameAsShown(const ShownTargets& shown, const std::u16string& folder,
                 const std::vector<std::u16string>& names) {
    return SameTargets(shown, folder, names.size(),
                       [&names](std::size_t i) -> const std::u16string& { return names[i]; });
}

bool SameAsShown(const ShownTargets& shown, const std::u16string& folder,
                 const std::vector<std::u16string>& names,
                 const std::vector<std::uint32_t>& entries) {
    return SameTargets(shown, folder, entries.size(),
                       [&](std::size_t i) -> const std::u16string& { return names[entries[i]]; });
}

bool FolderAsShown(const ShownTargets& shown, const std::u16string& folder,
                   const std::vector<std::u16string>& selected, std::u16string_view extensionFilter,
                   std::u16string_view goneName) {
    if (!selected.empty()) {
        // SameAsShown would not do here: it looks at each file, so a `goneName` still on disk
        // would be present now but absent in the snapshot, and nothing would ever match. Going
        // through TargetsAsShown treats it alike both times.
        const ShownTargets now = TargetsAsShown(folder, selected, goneName);
        return now.size() == shown.size() &&
               std::equal(
                   now.begin(), now.end(), shown.begin(),
                   [](const ShownTarget& a, const ShownTarget& b) { return SameTarget(b, a); });
    }
    const FolderListing listing = ListFolder(folder);
    std::vector<std::uint32_t> entries;
    SilentHost silent;
    // The order matters: TargetEntries fills `entries`, which the comparison then reads, and
    // anything but Done ends the check as changed.
    return TargetEntries(folder, listing, extensionFilter, goneName, silent, entries) ==
               RunStatus::Done &&
           SameAsShown(shown, folder, listing.Names, entries);
}

bool FolderAsShown(const ShownTargets& shown, const RenameOptions& options,
                   std::vector<std::u16string> selected, std::u16string_view goneName) {
    if (!selected.empty()) {
        // `selected` is this function's own copy, so ordering it leaves the caller's list alone.
        OrderTargets(options, selected);
        return FolderAsShown(shown, options.Folder, selected, options.ExtensionFilter, goneName);
    }
    const FolderListing listing = ListFolder(options.Folder);
    std::vector<std::uint32_t> entries;
    SilentHost silent;
    if (TargetEntries(options.Folder, listing, options.ExtensionFilter, goneName, silent,
                      entries) != RunStatus::Done) {
        return false;
    }
    // Only the indices are reordered: with entries {2, 0}, target 0 is listing.Names[2].
    OrderTargets(options, listing.Names, entries);
    return SameAsShown(shown, options.Folder, listing.Names, entries);
}

RunStatus ReportChangedSinceShown(bool asShown, MessageHost& host) {
    if (asShown) return RunStatus::Done;
    // The text says the preview was refreshed; that is left to the caller, which learns of it from
    // Outdated.
    host.ShowMessage(
        Notice(u"プレビューの後でフォルダの内容が変わりました。プレビューを更新しました。",
               MessageIcon::Warning));
    return RunStatus::Outdated;
}

}  // namespace rivenor
