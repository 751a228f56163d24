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
    // Returning false stops the walk.
    std::function<bool()> onFolder;
};

// Walks `folder` (ending with the path separator) and appends its entries to `entries`.
// A folder that cannot be read (other than the first) is skipped; the result tells
// whether the first folder could be read.
FsResult WalkFolder(const std::u16string& folder, const WalkOptions& options,
                    EntryTable& entries);

}  // namespace rivenor::platform
