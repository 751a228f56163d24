#pragma once
// The depth-first folder walk shared by the timestamp batch and the name list writer:
// every entry of a folder is recorded with its full path and attribute bits, and a
// subfolder is walked as soon as it is met (each folder before its contents). Symbolic
// links to folders are recorded as folders but never walked into.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace rivenor::platform {

// Found entries kept compact: all paths in one buffer, plus an offset and the attribute
// bits per entry, so a walk over a million entries needs no object per entry.
class EntryTable {
public:
    std::size_t size() const { return attributes_.size(); }
    bool empty() const { return attributes_.empty(); }
    void clear();
    void reserve(std::size_t entries, std::size_t pathChars);

    void Add(std::u16string_view fullPath, std::uint32_t attributes);
    // Valid until the next Add or clear.
    std::u16string_view PathAt(std::size_t i) const;
    std::uint32_t AttributesAt(std::size_t i) const { return attributes_[i]; }

private:
    std::u16string paths_;
    std::vector<std::size_t> ends_;
    std::vector<std::uint32_t> attributes_;
};

struct WalkOptions {
    bool includeSubfolders = true;
    // Called once per folder, before it is read: lets pending window events run.
    // Returning false stops the walk at once (the walk still reports success).
    std::function<bool()> onFolder;
    // Which entries to record, by their attribute bits; every entry when unset. Folders
    // are walked into whether they are recorded or not, and an entry that is neither
    // recorded nor walked into is never held in memory.
    std::function<bool(std::uint32_t attributes)> record;
};

// Receives each recorded entry in walk order: the full path (valid during the call only)
// and the attribute bits exactly as the platform reported them.
using FoundEntryCallback =
    std::function<void(std::u16string_view fullPath, std::uint32_t attributes)>;

// Walks `folder` and hands its entries to `onEntry`. Paths are formed as folder + name,
// so `folder` should end with the path separator (one is added when it does not).
// A folder that cannot be read (other than the first) is skipped, as is a folder whose
// path has grown past kMaxWalkPathLength; the result tells whether the first folder
// could be read. Only one folder is open at a time, and entries met after a subfolder
// wait in a compact form while it is walked, so memory follows the tree's width along
// one branch, never its size.
FsResult WalkFolder(const std::u16string& folder, const WalkOptions& options,
                    const FoundEntryCallback& onEntry);

// The same, appending the entries to `entries`.
FsResult WalkFolder(const std::u16string& folder, const WalkOptions& options, EntryTable& entries);

// Longest folder path (UTF-16 units) the walk enters; the platform's own limit is
// usually lower and ends a branch first. Bounds the walk where the platform has none.
inline constexpr std::size_t kMaxWalkPathLength = 32767;

}  // namespace rivenor::platform
