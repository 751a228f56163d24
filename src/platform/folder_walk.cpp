#include "platform/folder_walk.h"

#include <algorithm>
#include <deque>
#include <utility>

namespace rivenor::platform {

void EntryTable::clear() {
    paths_.clear();
    ends_.clear();
    attributes_.clear();
}

void EntryTable::reserve(std::size_t entries, std::size_t pathChars) {
    paths_.reserve(pathChars);
    ends_.reserve(entries);
    attributes_.reserve(entries);
}

void EntryTable::Add(std::u16string_view fullPath, std::uint32_t attributes) {
    paths_.append(fullPath);
    ends_.push_back(paths_.size());
    attributes_.push_back(attributes);
}

std::u16string_view EntryTable::PathAt(std::size_t i) const {
    const std::size_t start = i == 0 ? 0 : ends_[i - 1];
    return std::u16string_view(paths_).substr(start, ends_[i] - start);
}

namespace {

// The listing of one folder, waiting to be recorded in order while the subfolders met
// before are walked. Held in blocks, so that a huge folder gives back the memory of the
// entries already recorded, and compact: a name whose characters all fit in one byte
// (most names) is kept at one byte a character, any other at two.
class PendingEntries {
public:
    void Add(std::u16string_view name, std::uint32_t attributes) {
        if (blocks_.empty() || blocks_.back().attributes.size() == kBlockEntries) {
            if (!blocks_.empty()) blocks_.back().bytes.shrink_to_fit();
            blocks_.emplace_back();
            blocks_.back().ends.reserve(kBlockEntries);
            blocks_.back().attributes.reserve(kBlockEntries);
        }
        Block& block = blocks_.back();
        const bool narrow =
            std::all_of(name.begin(), name.end(), [](char16_t c) { return c < 0x100; });
        for (const char16_t c : name) {
            block.bytes.push_back(static_cast<char>(c & 0xFF));
            if (!narrow) block.bytes.push_back(static_cast<char>(c >> 8));
        }
        block.ends.push_back(static_cast<std::uint32_t>(block.bytes.size()) | (narrow ? 0 : kWide));
        block.attributes.push_back(attributes);
    }
    bool empty() const { return blocks_.empty(); }
    std::uint32_t FrontAttributes() const { return blocks_.front().attributes[front_]; }
    void AppendFrontName(std::u16string& out) const {
        const Block& block = blocks_.front();
        const std::uint32_t start = front_ == 0 ? 0 : block.ends[front_ - 1] & ~kWide;
        const std::uint32_t end = block.ends[front_] & ~kWide;
        const auto byte = [&](std::uint32_t i) {
            return static_cast<unsigned char>(block.bytes[i]);
        };
        if ((block.ends[front_] & kWide) == 0) {
            for (std::uint32_t i = start; i < end; ++i) out.push_back(byte(i));
        } else {
            for (std::uint32_t i = start; i < end; i += 2) {
                out.push_back(static_cast<char16_t>(byte(i) | byte(i + 1) << 8));
            }
        }
    }
    void Pop() {
        if (++front_ == blocks_.front().attributes.size()) {
            blocks_.pop_front();
            front_ = 0;
        }
    }

private:
    struct Block {
        std::string bytes;
        std::vector<std::uint32_t>
            ends;  // end offset of each name, kWide for two bytes a character
        std::vector<std::uint32_t> attributes;
    };
    static constexpr std::size_t kBlockEntries = 1024;
    static constexpr std::uint32_t kWide = 0x80000000u;
    std::deque<Block> blocks_;
    std::size_t front_ = 0;
};

struct Frame {
    std::u16string folder;  // ends with the separator
    PendingEntries pending;
};

// Whether the walk enters an entry with a path of that length. A link to a folder is
// listed as a folder but never entered, so no cycle of links can keep the walk going.
bool Enters(std::size_t pathLength, std::uint32_t attributes, const WalkOptions& options) {
    return options.includeSubfolders && (attributes & kAttributeDirectory) != 0 &&
           (attributes & kAttributeReparsePoint) == 0 && pathLength < kMaxWalkPathLength;
}

bool Records(std::uint32_t attributes, const WalkOptions& options) {
    return !options.record || options.record(attributes);
}

// Reads one folder completely, so that only one folder is open at any time however deep
// the tree. Entries met before the first subfolder to enter are recorded at once; from
// that subfolder on they wait in the frame, since the subfolder's contents come first.
// A flat folder is therefore never held in memory.
// A subfolder is read only as the folder it was when listed (`linked` Refuse): another
// process may have put a link to elsewhere in its place since.
FsResult ReadFolder(Frame& frame, const WalkOptions& options, const FoundEntryCallback& onEntry,
                    std::u16string& path, LinkedFolder linked) {
    bool waiting = false;
    const auto read = [&](std::u16string_view name, std::uint32_t attributes) {
        const bool enters = Enters(frame.folder.size() + name.size(), attributes, options);
        waiting = waiting || enters;
        if (!waiting) {
            if (Records(attributes, options))
                onEntry(path.assign(frame.folder).append(name), attributes);
        } else if (enters || Records(attributes, options)) {
            frame.pending.Add(name, attributes);
        }
    };
    return EnumerateFolder(frame.folder, read, linked);
}

}  // namespace

FsResult WalkFolder(const std::u16string& folder, const WalkOptions& options,
                    const FoundEntryCallback& onEntry) {
    const char16_t separator = PathSeparator();
    Frame first{folder, {}};
    if (first.folder.empty() || first.folder.back() != separator) first.folder += separator;

    if (options.onFolder && !options.onFolder()) return FsResult::Success();
    std::u16string path;
    const FsResult firstRead = ReadFolder(first, options, onEntry, path, LinkedFolder::Follow);

    // An explicit stack instead of recursion: the depth of a tree cannot exhaust the
    // call stack, and only the waiting entries along the current branch are held.
    std::vector<Frame> stack;
    stack.push_back(std::move(first));
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.pending.empty()) {
            stack.pop_back();
            continue;
        }
        const std::uint32_t attributes = top.pending.FrontAttributes();
        path.assign(top.folder);
        top.pending.AppendFrontName(path);
        top.pending.Pop();
        const bool enters = Enters(path.size(), attributes, options);

        if (Records(attributes, options)) onEntry(path, attributes);
        if (!enters) continue;

        if (options.onFolder && !options.onFolder()) return FsResult::Success();
        Frame sub{path + separator, {}};
        // A subfolder that cannot be read adds nothing (its own entry is already
        // recorded); one that fails part way keeps what it gave.
        (void)ReadFolder(sub, options, onEntry, path, LinkedFolder::Refuse);
        if (!sub.pending.empty()) stack.push_back(std::move(sub));
    }
    return firstRead;
}

FsResult WalkFolder(const std::u16string& folder, const WalkOptions& options, EntryTable& entries) {
    return WalkFolder(folder, options,
                      [&entries](std::u16string_view path, std::uint32_t attributes) {
                          entries.Add(path, attributes);
                      });
}

}  // namespace rivenor::platform
