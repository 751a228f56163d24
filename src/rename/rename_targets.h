#pragma once
// Which files a rename run works on, and in which order.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/host.h"
#include "common/run_status.h"
#include "rename/rename_options.h"

namespace rivenor {

// The extension the filter compares: the text after the last dot, empty without a dot.
// Unlike SplitName, a leading dot counts here (".profile" has the extension "profile").
std::u16string_view FilterExtension(std::u16string_view name);

struct TargetSelection {
    std::vector<std::u16string> TargetNames;  // in the file list's order
    bool AnySelected = false;
    bool MixedExtensions = false;  // the targets do not all share one extension
};

// The selected entries whose extension equals `extensionFilter` exactly (every selected
// entry when the filter is empty). Shows nothing.
TargetSelection SelectionTargets(const std::vector<FileEntry>& entries,
                                 std::u16string_view extensionFilter);

// "該当するファイルがありませんでした。", with a hint when `extensionFilter` begins with a
// dot: the filter is compared without one, so ".JPG" matches nothing.
std::u16string NothingMatchedText(std::u16string_view extensionFilter);

// Every entry of a folder, as the renames will meet them.
struct FolderListing {
    std::vector<std::u16string> Names;       // every entry: files, folders, hidden, system
    std::vector<std::uint32_t> NormalFiles;  // those of Names neither folders, hidden nor system
    bool Listed = false;                     // false when the folder could not be read
    // Per entry of Names, its file number as listed; 0 where the listing gives none.
    std::vector<std::uint64_t> Numbers;
};
FolderListing ListFolder(const std::u16string& folder);

// Failed after the message that names `folder` as unreadable when it is no folder any
// more (deleted or renamed since the window listed it); Done, silently, otherwise. A run
// checks it before its first question, so that the user is not asked about files that
// are gone. It costs one look-up, not a listing: a folder closed to this user is found
// when the run lists it.
RunStatus CheckFolderPresent(const std::u16string& folder, MessageHost& host);

// Every normal file of `folder` matching the filter (case ignored), sorted by UTF-16 code
// units. Done with `targetNames` filled; otherwise after a message: NothingFound when no
// file matches, Stopped for more files than one run can count, Failed for a folder that
// cannot be read.
RunStatus ListFolderTargets(const std::u16string& folder, std::u16string_view extensionFilter,
                            MessageHost& host, std::vector<std::u16string>& targetNames);

// The same from a listing already made, leaving out `goneName` (a file the run deletes
// before it lists the folder), or empty.
RunStatus TargetsFromListing(const std::u16string& folder, const FolderListing& listing,
                             std::u16string_view extensionFilter, std::u16string_view goneName,
                             MessageHost& host, std::vector<std::u16string>& targetNames);
// The same as the places of the targets in the listing's Names, in target order.
RunStatus TargetEntries(const std::u16string& folder, const FolderListing& listing,
                        std::u16string_view extensionFilter, std::u16string_view goneName,
                        MessageHost& host, std::vector<std::uint32_t>& entries);

// Rules 2 and 3 take their targets in `options.SortOrder`; any order but Name puts a
// selection in it as well as a whole folder. Names that compare equal in an order are
// ordered naturally, then by code units, so the order is total. Files whose size or time
// cannot be read go last. Target i is `names[entries[i]]`; the names alone in the second.
void OrderTargets(const RenameOptions& options, const std::vector<std::u16string>& names,
                  std::vector<std::uint32_t>& entries);
void OrderTargets(const RenameOptions& options, std::vector<std::u16string>& targetNames);

// True when `a` sorts before `b` naturally, ties broken by code units.
bool NaturallyBefore(std::u16string_view a, std::u16string_view b);

}  // namespace rivenor
