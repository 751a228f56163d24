#pragma once
// The depth-first folder walk shared by the timestamp batch and the name list writer:
// every entry of a folder is recorded with its full path and attribute bits, and a
// subfolder's contents come right after its own entry (each folder before its
// contents). Symbolic links to folders are recorded as folders but never walked into.
//
// Folders may be read on several threads at once, each into a block of its own, while
// the calling thread hands the blocks over in walk order: the result is the same with
// one thread or many. Callbacks that the caller sees (onFolder, the entry callbacks,
// deliver) all run on the calling thread; only `record` and a block walk's `format` run
// on the reading threads.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_identity.h"
#include "platform/file_system.h"
#include "platform/native_name.h"

namespace rivenor::platform {

// Found entries kept compact: all paths in one buffer in native form (bytes on POSIX),
// plus an offset and the attribute bits per entry, so a walk over a million entries
// needs no object per entry and no more than its paths' bytes.
class EntryTable {
public:
    std::size_t size() const { return attributes_.size(); }
    bool empty() const { return attributes_.empty(); }
    void clear();
    void reserve(std::size_t entries, std::size_t pathUnits);

    void Add(std::u16string_view fullPath, std::uint32_t attributes);
    void AddNative(NativeView fullPath, std::uint32_t attributes);
    std::u16string PathAt(std::size_t i) const { return ToUtf16(NativePathAt(i)); }
    // Valid until the next Add or clear.
    NativeView NativePathAt(std::size_t i) const;
    std::uint32_t AttributesAt(std::size_t i) const { return attributes_[i]; }
    // The first folder as the walk opened it, where the platform tells.
    const std::optional<FileIdentity>& Root() const { return root_; }
    void SetRoot(const FileIdentity& root) { root_ = root; }

private:
    std::optional<FileIdentity> root_;
    NativeString paths_;
    std::vector<std::size_t> ends_;
    std::vector<std::uint32_t> attributes_;
};

// Folders below the first that a walk could not read (no access, gone, a path past what
// the platform can open), for the summary: how many, and the first few by full path,
// with their trailing separator, in walk order.
struct UnreadFolders {
    static constexpr std::size_t kNamed = 10;
    std::int64_t count = 0;
    std::vector<std::u16string> named;

    void Add(std::u16string folder);
    bool empty() const { return count == 0; }
};

struct WalkOptions {
    bool includeSubfolders = true;
    // Called once per folder, before its entries are handed over: lets pending window
    // events run. Returning false stops the walk at once (the walk still reports
    // success); the reading threads finish the folder they are reading and stop.
    std::function<bool()> onFolder;
    // Which entries to record, by their attribute bits; every entry when unset. Folders
    // are walked into whether they are recorded or not. May run on any thread.
    std::function<bool(std::uint32_t attributes)> record;
    // Threads reading folders at once, the calling thread included; 0 for the machine's
    // cores (WalkThreads). Below 3 the calling thread reads alone, which is as fast.
    unsigned threads = 0;
    // When set, gets every folder below the first that could not be read whole; the
    // entries read before a failure part way are kept.
    UnreadFolders* unread = nullptr;
    // Each folder's entries in the order File1 lists names (ListNameLess), sorted on the
    // reading threads, instead of the file system's own order.
    bool nameOrder = false;
};

// Whether the platform's listings come in an order people cannot follow (POSIX volumes
// list in hash or creation order), so that a list made for people sorts them by name;
// false on Windows, whose volumes list in name order themselves.
bool ListingsNeedSorting();

// The threads a walk asked for `requested` (0: all cores) uses.
unsigned WalkThreads(unsigned requested);

// Receives each recorded entry in walk order: the full path (valid during the call only)
// and the attribute bits exactly as the platform reported them.
using FoundEntryCallback =
    std::function<void(std::u16string_view fullPath, std::uint32_t attributes)>;

// Walks `folder` and hands its entries to `onEntry`. Paths are formed as folder + name,
// so `folder` should end with the path separator (one is added when it does not).
// A folder that cannot be read (other than the first) is skipped, as is a folder whose
// path has grown past kMaxWalkPathLength, and both are told to `options.unread`; the
// result tells whether the first folder could be read. Subfolders are opened relative to the first
// folder with no link followed on the way. Memory follows the folders read ahead (capped) and the
// blocks along the current branch, never the tree's size.
FsResult WalkFolder(const std::u16string& folder, const WalkOptions& options,
                    const FoundEntryCallback& onEntry);

// The same, appending the entries to `entries`.
FsResult WalkFolder(const std::u16string& folder, const WalkOptions& options, EntryTable& entries);

// One folder's part of a walk with its output made by the caller: the bytes `format`
// made of its entries and the counts it keeps of them.
struct FolderBlock {
    std::string bytes;
    std::size_t entries = 0;  // those `format` added
    std::size_t marked = 0;   // the caller's own second count, kept by `format`
};

// The walk with its output made by the caller: `format` turns each recorded entry of a
// folder into bytes of that folder's block (on any thread, so it must only touch what
// it is given); `deliver` receives the blocks, in parts, in walk order on the calling
// thread. `folder` is the folder's full path in native form with its separator.
// `format` tells whether it added anything. `emitted`, when set, gets each block once it
// has been handed over whole and may take it, so that the parts given to `deliver`
// stay valid for as long as the caller keeps the block. `expected`, when set, tells
// from a folder's recorded entries (their count and the units of their names) how many
// bytes its block will likely take, so that the block is sized once.
struct BlockWalk {
    std::function<bool(FolderBlock& block, NativeView folder, NativeView name,
                       std::uint32_t attributes)>
        format;
    std::function<void(NativeView folder, std::string_view bytes)> deliver;
    std::function<void(std::unique_ptr<FolderBlock>& block)> emitted;
    std::function<std::size_t(NativeView folder, std::size_t entries, std::size_t nameUnits)>
        expected;
    // When set, gets the first folder's identity once it is open, where the platform has one.
    std::function<void(const FileIdentity& root)> rootOpened;
};
FsResult WalkFolderBlocks(const std::u16string& folder, const WalkOptions& options,
                          const BlockWalk& walk);

// Longest folder path (native units) the walk enters; the platform's own limit is
// usually lower and ends a branch first. Bounds the walk where the platform has none.
inline constexpr std::size_t kMaxWalkPathLength = 32767;

}  // namespace rivenor::platform
