#pragma once
// The name list writer: walks a folder (optionally its whole tree), keeps the folders or
// the files, filtered by their hidden and system attributes, and writes their full paths
// under a three-line header into a text file, replacing an old file only once the new
// text is complete.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/host.h"
#include "common/run_control.h"
#include "common/run_status.h"
#include "listup/listed_lines.h"

namespace rivenor {

// What a list holds. A value beyond these (only a caller's cast can make one) lists nothing.
enum class ListedKind : std::uint8_t { Folders, Files };
enum class AttributeFilter : std::uint8_t {
    NormalOnly,  // neither hidden nor system
    HiddenToo,   // not system
    All,
};
enum class SubfolderScope : std::uint8_t {
    TopOnly,   // the folder's own entries; the header says so
    Whole,     // every subfolder at any depth; the header says so
    Unstated,  // the folder's own entries, and the header says nothing of subfolders
};

// The inputs of one run, as the list-up window hands them over (texts as typed).
struct NameListRequest {
    std::u16string OutputFile;    // resolved once (ResolveOutputPathInput) for the run
    std::u16string TargetFolder;  // resolved for the walk (ResolvePathInput), shown as typed
    ListedKind ListKind = ListedKind::Folders;
    SubfolderScope SubfolderMode = SubfolderScope::TopOnly;
    AttributeFilter AttributeScope = AttributeFilter::NormalOnly;
    unsigned Threads = 0;  // folders read at once; 0 for every core
};

// The caption during the walk: "検索中・・・ 1,234フォルダ".
std::u16string SearchingCaption(std::int64_t foldersRead);

// One run; every outcome has been reported to the user when it returns: Done once the list
// is written, NothingFound, Declined (the overwrite question), Failed (with Err=), or
// Stopped when the user stopped it (told so, nothing written). `run` is asked for a stop
// once per folder of the walk; its caption counts the folders read meanwhile, and is the
// one it had again when the run ends.
RunStatus WriteNameList(const NameListRequest& request, MessageHost& host, RunControl& run);

// The list lines of a run, already in the system code page, each ending with CR LF.
struct NameListLines {
    ListedLines text;
    std::int64_t count = 0;        // the lines kept (the header's count)
    std::int64_t unheldCount = 0;  // lines whose path the code page could not hold whole
    bool stopped = false;          // the yield asked to stop
    // Folders of the walk that could not be read, so that their entries are missing.
    std::int64_t unreadCount = 0;
    std::vector<std::u16string> unreadNamed;  // the first few, as UnreadFolders keeps them
};

struct ListNamesHooks {
    // Called once per folder before it is read; false stops the walk.
    std::function<bool()> onFolder;
    // A file never listed (the output file, which still holds the old list).
    std::u16string excludedFile;
    unsigned threads = 0;  // as WalkOptions::threads
};

// Walks the expanded `folder` and returns the kept entries' lines: the full path, with
// the path separator after a folder. A folder with a trailing separator gives paths
// with no second one after it.
NameListLines ListNames(const std::u16string& folder, ListedKind listKind,
                        SubfolderScope subfolderMode, AttributeFilter attributeScope,
                        const ListNamesHooks& hooks = {});

}  // namespace rivenor
