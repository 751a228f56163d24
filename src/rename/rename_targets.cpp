/*
 * Picks the files a rename works on and puts them in order. A selection is filtered by
 * SelectionTargets and keeps the order of the file list; a whole folder is read by ListFolder,
 * then filtered and sorted by code units in TargetEntries. OrderTargets may afterwards reorder
 * either kind of target by time, size, date taken, preview place or natural name. The folder path
 * works on indices into the listing's Names, so that vector must stay unchanged while the indices
 * are in use. No state is kept here between calls.
 */
#include "rename/rename_targets.h"

#include <algorithm>
#include <array>
#include <limits>

#include <unordered_map>

#include "common/strings.h"
#include "media/date_taken.h"
#include "platform/file_identity.h"
#include "platform/file_system.h"
#include "platform/natural_order.h"

namespace rivenor {

namespace {

// The platform's listing pattern "*." + filter: names that end with a dot and the filter,
// ignoring case, with something before the dot; every name when the filter is empty.
bool MatchesFilter(std::u16string_view name, std::u16string_view filter) {
    if (filter.empty()) return true;
    // The length test comes first because it keeps the index of the dot in range and demands a
    // unit before it. With the filter "jpg", "a.jpg" passes (5 > 4, dot at index 1), while ".jpg"
    // fails (4 > 4).
    return name.size() > filter.size() + 1 && name[name.size() - filter.size() - 1] == u'.' &&
           EndsWithIgnoringCase(name, filter);
}

// The leading code units of a name packed into integers that compare as the units do;
// most comparisons of a sort then need nothing but these.
struct SortKey {
    std::array<std::uint64_t, 3> prefix;  // units 0-11, 4 to a word, missing ones as 0
    // Index into the names being sorted, needed for the full comparison and to write the result
    // back.
    std::uint32_t entry;
};

SortKey KeyOf(const std::u16string& name, std::uint32_t entry) {
    SortKey key{{0, 0, 0}, entry};
    const std::size_t units = std::min<std::size_t>(name.size(), 12);
    for (std::size_t i = 0; i < units; ++i) {
        // The earlier unit takes the higher bits (shifts 48, 32, 16, 0), so comparing two words as
        // integers compares their units from left to right. "ab1" gives 0x0061006200310000 in the
        // first word.
        key.prefix[i / 4] |= static_cast<std::uint64_t>(name[i]) << (48 - 16 * (i % 4));
    }
    return key;
}

// Sorts entries of `names` in the binary order of std::u16string (code unit by code unit,
// unsigned). The names of one folder differ, so the order is the same however they are
// sorted.
void SortByName(const std::vector<std::u16string>& names, std::vector<std::uint32_t>& entries) {
    std::vector<SortKey> keys;
    keys.reserve(entries.size());
    for (const std::uint32_t entry : entries) keys.push_back(KeyOf(names[entry], entry));
    std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
        for (std::size_t i = 0; i < a.prefix.size(); ++i) {
            if (a.prefix[i] != b.prefix[i]) return a.prefix[i] < b.prefix[i];
        }
        // Reached by names that share their first 12 units, such as "IMG_20240101_1.jpg" and
        // "IMG_20240101_2.jpg"; only these cost a full string comparison.
        return names[a.entry] < names[b.entry];  // alike so far (a unit 0 pads as well)
    });
    for (std::size_t i = 0; i < keys.size(); ++i) entries[i] = keys[i].entry;
}

// What an order compares before the names: the time or the size, the place in the
// preview; unknown ones after every known one.
struct OrderKey {
    // Compared before `value`, so the value of an unknown entry is not measured against that of a
    // known one.
    bool unknown = false;
    std::int64_t value = 0;
    std::uint32_t entry = 0;
};

// Builds one key per entry, in the order of `entries`. Files are read here, once each, and not in
// the comparison of the sort, which would repeat the reads and could see a file change halfway.
std::vector<OrderKey> OrderKeys(const RenameOptions& options,
                                const std::vector<std::u16string>& names,
                                const std::vector<std::uint32_t>& entries) {
    std::vector<OrderKey> keys(entries.size());
    // The views point into `options.ManualOrder`, which outlives this map.
    std::unordered_map<std::u16string_view, std::int64_t> shownAt;
    if (options.SortOrder == TargetOrder::Manual) {
        // Runs backwards so that the first place of a repeated name is the one that remains: for
        // a, b, a the name a ends with 0, not 2.
        for (std::size_t i = options.ManualOrder.size(); i-- > 0;)
            shownAt[options.ManualOrder[i]] = static_cast<std::int64_t>(i);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        OrderKey& key = keys[i];
        key.entry = entries[i];
        const std::u16string& name = names[entries[i]];
        switch (options.SortOrder) {
            case TargetOrder::Modified:
            case TargetOrder::Size: {
                platform::FileIdentity identity;
                // Folder and name are joined as they are, so `options.Folder` must end with its
                // separator.
                key.unknown = !platform::GetFileIdentity(options.Folder + name, identity).ok();
                key.value = options.SortOrder == TargetOrder::Size
                                ? static_cast<std::int64_t>(identity.size)
                                : identity.modified;
                break;
            }
            case TargetOrder::Manual: {
                const auto at = shownAt.find(name);
                key.unknown = at == shownAt.end();
                // Names the preview did not list all get 0, which leaves their order among
                // themselves to the natural comparison.
                key.value = key.unknown ? 0 : at->second;
                break;
            }
            case TargetOrder::Taken: {
                // Files without a date taken go last, in natural order.
                const std::optional<platform::FileTime> taken =
                    media::ReadDateTaken(options.Folder + name);
                key.unknown = !taken;
                key.value = taken ? taken->ticks : 0;
                break;
            }
            default:
                break;  // natural: the name alone
        }
    }
    return keys;
}

void ReportUnreadable(const std::u16string& folder, MessageHost& host) {
    host.ShowMessage(Notice(u"'" + folder + u"' フォルダが読み込めないため、処理は行いません。",
                            MessageIcon::Error));
}

}  // namespace

// The result is a view into `name` and must not outlive it. "a.tar.gz" gives "gz"; "a." and "a"
// both give an empty extension.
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
        // Set before the filter is applied, so a caller can tell an empty selection from one in
        // which nothing matched.
        selection.AnySelected = true;
        const std::u16string_view extension = FilterExtension(entry.name);
        // Case counts here, unlike in MatchesFilter: the filter "jpg" leaves out "A.JPG".
        if (!extensionFilter.empty() && extension != extensionFilter) continue;
        selection.TargetNames.push_back(entry.name);
        // Comparing neighbours is enough, since targets that each equal the one before are all
        // alike. The first target has no predecessor and is skipped; for jpg, jpg, png the third
        // sets the flag.
        if (selection.TargetNames.size() > 1 && extension != previousExtension) {
            selection.MixedExtensions = true;
        }
        previousExtension = extension;
    }
    return selection;
}

RunStatus CheckFolderPresent(const std::u16string& folder, MessageHost& host) {
    if (platform::IsFolder(folder)) return RunStatus::Done;
    ReportUnreadable(folder, host);
    return RunStatus::Failed;
}

FolderListing ListFolder(const std::u16string& folder) {
    FolderListing listing;
    constexpr std::uint32_t kNotNormal =
        platform::kAttributeHidden | platform::kAttributeSystem | platform::kAttributeDirectory;
    // Entries received before a failure would stay in the vectors, so `Listed` has to be checked
    // before they are used.
    listing.Listed =
        platform::EnumerateFolderNumbered(folder, [&](std::u16string_view name,
                                                      std::uint32_t attributes,
                                                      std::uint64_t file) {
            if ((attributes & kNotNormal) == 0) {
                // The size before the name is added is the index that name is about to get, so
                // this must stay ahead of the `emplace_back`.
                listing.NormalFiles.push_back(static_cast<std::uint32_t>(listing.Names.size()));
            }
            listing.Names.emplace_back(name);
            listing.Numbers.push_back(file);
        }).ok();
    return listing;
}

RunStatus ListFolderTargets(const std::u16string& folder, std::u16string_view extensionFilter,
                            MessageHost& host, std::vector<std::u16string>& targetNames) {
    return TargetsFromListing(folder, ListFolder(folder), extensionFilter, u"", host, targetNames);
}

std::u16string NothingMatchedText(std::u16string_view extensionFilter) {
    std::u16string text = u"該当するファイルがありませんでした。";
    if (extensionFilter.starts_with(u'.')) {
        text += u"\r\n拡張子は「.」を付けずに指定してください（例: JPG）。";
    }
    return text;
}

RunStatus TargetsFromListing(const std::u16string& folder, const FolderListing& listing,
                             std::u16string_view extensionFilter, std::u16string_view goneName,
                             MessageHost& host, std::vector<std::u16string>& targetNames) {
    // Cleared first, so any status but Done leaves the caller with no targets.
    targetNames.clear();
    std::vector<std::uint32_t> entries;
    const RunStatus status =
        TargetEntries(folder, listing, extensionFilter, goneName, host, entries);
    if (status != RunStatus::Done) return status;
    targetNames.reserve(entries.size());
    for (const std::uint32_t entry : entries) targetNames.push_back(listing.Names[entry]);
    return RunStatus::Done;
}

RunStatus TargetEntries(const std::u16string& folder, const FolderListing& listing,
                        std::u16string_view extensionFilter, std::u16string_view goneName,
                        MessageHost& host, std::vector<std::uint32_t>& entries) {
    entries.clear();
    if (!listing.Listed) {
        // The user has confirmed the run by now; a silent stop would look like success.
        ReportUnreadable(folder, host);
        return RunStatus::Failed;
    }
    for (const std::uint32_t entry : listing.NormalFiles) {
        const std::u16string& name = listing.Names[entry];
        if (MatchesFilter(name, extensionFilter) && name != goneName) entries.push_back(entry);
    }
    // Counts of targets are 32-bit throughout the run.
    if (entries.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        // Emptied again so that a caller does not get a list it was told is too long.
        entries.clear();
        host.ShowMessage(
            Notice(u"2147483647以上のファイルを一度に変換できません。", MessageIcon::Error));
        return RunStatus::Stopped;
    }
    if (entries.empty()) {
        host.ShowMessage(Notice(NothingMatchedText(extensionFilter), MessageIcon::Warning));
        return RunStatus::NothingFound;
    }
    // This code unit order is final for the Name order, as OrderTargets then returns without
    // touching the entries.
    SortByName(listing.Names, entries);
    return RunStatus::Done;
}

bool NaturallyBefore(std::u16string_view a, std::u16string_view b) {
    const int order = platform::CompareNaturally(a, b);
    return order != 0 ? order < 0 : a < b;
}

void OrderTargets(const RenameOptions& options, const std::vector<std::u16string>& names,
                  std::vector<std::uint32_t>& entries) {
    if (!RuleTakesOrder(options.Rule) || options.SortOrder == TargetOrder::Name) return;
    std::vector<OrderKey> keys = OrderKeys(options, names, entries);
    std::sort(keys.begin(), keys.end(), [&names](const OrderKey& a, const OrderKey& b) {
        // When just one of the two is unknown, `a` goes first exactly if `b` is that one.
        if (a.unknown != b.unknown) return b.unknown;
        if (a.value != b.value) return a.value < b.value;
        return NaturallyBefore(names[a.entry], names[b.entry]);
    });
    for (std::size_t i = 0; i < keys.size(); ++i) entries[i] = keys[i].entry;
}

void OrderTargets(const RenameOptions& options, std::vector<std::u16string>& targetNames) {
    // Tested here as well as in the other overload, to spare building indices and moving names
    // when the order stays as it is.
    if (!RuleTakesOrder(options.Rule) || options.SortOrder == TargetOrder::Name) return;
    std::vector<std::uint32_t> entries(targetNames.size());
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i] = static_cast<std::uint32_t>(i);
    // The names are read during the sort, so they can be moved out only after it.
    OrderTargets(options, targetNames, entries);
    std::vector<std::u16string> ordered;
    ordered.reserve(entries.size());
    // The entries are a permutation of the indices, so each name is moved from once. Entries 2, 0,
    // 1 put the third name first, then the first and the second.
    for (const std::uint32_t entry : entries) ordered.push_back(std::move(targetNames[entry]));
    targetNames = std::move(ordered);
}

}  // namespace rivenor
