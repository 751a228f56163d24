#include "rename/rename_targets.h"

#include <algorithm>
#include <limits>

#include "common/strings.h"
#include "platform/file_system.h"

namespace rivenor {

namespace {

// The platform's listing pattern "*." + filter: names that end with a dot and the filter,
// ignoring case, with something before the dot; every name when the filter is empty.
bool MatchesFilter(std::u16string_view name, std::u16string_view filter) {
    if (filter.empty()) return true;
    return name.size() > filter.size() + 1 && name[name.size() - filter.size() - 1] == u'.' &&
           EndsWithIgnoringCase(name, filter);
}

}  // namespace

std::u16string_view FilterExtension(std::u16string_view name) {
    const auto dot = name.rfind(u'.');
    if (dot == std::u16string_view::npos) return {};
    return name.substr(dot + 1);
}

TargetSelection SelectionTargets(const std::vector<FileEntry>& entries,
                                 std::u16string_view extensionFilter) {
    TargetSelection selection;
    std::u16string_view previousExtension;
    for (const FileEntry& entry : entries) {
        if (!entry.selected) continue;
        selection.AnySelected = true;
        const std::u16string_view extension = FilterExtension(entry.name);
        if (!extensionFilter.empty() && extension != extensionFilter) continue;
        selection.TargetNames.push_back(entry.name);
        if (selection.TargetNames.size() > 1 && extension != previousExtension) {
            selection.MixedExtensions = true;
        }
        previousExtension = extension;
    }
    return selection;
}

FolderListing ListFolder(const std::u16string& folder) {
    FolderListing listing;
    constexpr std::uint32_t kNotNormal =
        platform::kAttributeHidden | platform::kAttributeSystem | platform::kAttributeDirectory;
    listing.Listed =
        platform::EnumerateFolder(folder, [&](std::u16string_view name, std::uint32_t attributes) {
            listing.Names.emplace_back(name);
            if ((attributes & kNotNormal) == 0) listing.NormalFiles.emplace_back(name);
        }).ok();
    return listing;
}

std::int16_t ListFolderTargets(const std::u16string& folder, std::u16string_view extensionFilter,
                               MessageHost& host, std::vector<std::u16string>& targetNames) {
    return TargetsFromListing(folder, ListFolder(folder), extensionFilter, u"", host, targetNames);
}

std::int16_t TargetsFromListing(const std::u16string& folder, const FolderListing& listing,
                                std::u16string_view extensionFilter, std::u16string_view goneName,
                                MessageHost& host, std::vector<std::u16string>& targetNames) {
    targetNames.clear();
    if (!listing.Listed) {
        // The user has confirmed the run by now; a silent stop would look like success.
        host.ShowMessage(Notice(u"'" + folder + u"' フォルダが読み込めないため、処理は行いません。",
                                MessageIcon::Error));
        return -1;
    }
    for (const std::u16string& name : listing.NormalFiles) {
        if (MatchesFilter(name, extensionFilter) && name != goneName) targetNames.push_back(name);
    }
    // Counts of targets are 32-bit throughout the run.
    if (targetNames.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        targetNames.clear();
        host.ShowMessage(
            Notice(u"2147483647以上のファイルを一度に変換できません。", MessageIcon::Error));
        return -1;
    }
    if (targetNames.empty()) {
        host.ShowMessage(Notice(u"該当するファイルがありませんでした。", MessageIcon::Warning));
        return -1;
    }
    // std::u16string compares code unit by code unit, unsigned: the binary order.
    std::sort(targetNames.begin(), targetNames.end());
    return 0;
}

}  // namespace rivenor
