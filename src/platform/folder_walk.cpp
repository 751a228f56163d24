#include "platform/folder_walk.h"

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
// entries already recorded instead of keeping its whole listing to the end.
class PendingEntries {
public:
    void Add(std::u16string_view name, std::uint32_t attributes) {
        if (blocks_.empty() || blocks_.back().size() == kBlockEntries) blocks_.emplace_back();
        blocks_.back().Add(name, attributes);
    }
    bool empty() const { return blocks_.empty(); }
    std::u16string_view FrontName() const { return blocks_.front().PathAt(front_); }
    std::uint32_t FrontAttributes() const { return blocks_.front().AttributesAt(front_); }
    void Pop() {
        if (++front_ == blocks_.front().size()) {
            blocks_.pop_front();
            front_ = 0;
        }
    }

private:
    static constexpr std::size_t kBlockEntries = 1024;
    std::deque<EntryTable> blocks_;
    std::size_t front_ = 0;
};

struct Frame {
    std::u16string folder;  // ends with the separator
    PendingEntries pending;
};

bool WalksInto(std::uint32_t attributes, const WalkOptions& options) {
    // A link to a folder is listed as a folder but never entered, so no cycle of links
    // can keep the walk going.
    return options.includeSubfolders && (attributes & kAttributeDirectory) != 0 &&
           (attributes & kAttributeReparsePoint) == 0;
}

bool Records(std::uint32_t attributes, const WalkOptions& options) {
    return !options.record || options.record(attributes);
}

// Reads one folder completely (so only one folder is open at any time, however deep the
// tree), keeping the entries that will be recorded or walked into.
FsResult ReadFolder(Frame& frame, const WalkOptions& options) {
    return EnumerateFolder(frame.folder, [&](std::u16string_view name, std::uint32_t attributes) {
        if (Records(attributes, options) || WalksInto(attributes, options)) {
            frame.pending.Add(name, attributes);
        }
    });
}

}  // namespace

FsResult WalkFolder(const std::u16string& folder, const WalkOptions& options,
                    const FoundEntryCallback& onEntry) {
    const char16_t separator = PathSeparator();
    Frame first{folder, {}};
    if (first.folder.empty() || first.folder.back() != separator) first.folder += separator;

    if (options.onFolder && !options.onFolder()) return FsResult::Success();
    if (const FsResult read = ReadFolder(first, options); !read) return read;

    // An explicit stack instead of recursion: the depth of a tree cannot exhaust the
    // call stack, and only the listings along the current branch are held.
    std::vector<Frame> stack;
    stack.push_back(std::move(first));
    std::u16string path;
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.pending.empty()) {
            stack.pop_back();
            continue;
        }
        const std::uint32_t attributes = top.pending.FrontAttributes();
        path.assign(top.folder).append(top.pending.FrontName());
        top.pending.Pop();

        if (Records(attributes, options)) onEntry(path, attributes);
        if (!WalksInto(attributes, options) || path.size() >= kMaxWalkPathLength) continue;

        if (options.onFolder && !options.onFolder()) return FsResult::Success();
        Frame sub{path + separator, {}};
        // A subfolder that cannot be read adds nothing (its own entry is already
        // recorded); one that fails part way keeps what it gave.
        (void)ReadFolder(sub, options);
        if (!sub.pending.empty()) stack.push_back(std::move(sub));
    }
    return FsResult::Success();
}

FsResult WalkFolder(const std::u16string& folder, const WalkOptions& options,
                    EntryTable& entries) {
    return WalkFolder(folder, options, [&entries](std::u16string_view path, std::uint32_t attributes) {
        entries.Add(path, attributes);
    });
}

}  // namespace rivenor::platform
