#include "platform/folder_walk.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "common/strings.h"
#include "platform/folder_reader.h"

namespace rivenor::platform {

void FolderListing::Add(NativeView name, std::uint32_t attributes) {
    names.append(name);
    ends.push_back(static_cast<std::uint32_t>(names.size()));
    this->attributes.push_back(attributes);
}

void FolderListing::clear() {
    names.clear();
    ends.clear();
    attributes.clear();
}

void EntryTable::clear() {
    paths_.clear();
    ends_.clear();
    attributes_.clear();
    root_.reset();
}

void EntryTable::reserve(std::size_t entries, std::size_t pathUnits) {
    paths_.reserve(pathUnits);
    ends_.reserve(entries);
    attributes_.reserve(entries);
}

void EntryTable::Add(std::u16string_view fullPath, std::uint32_t attributes) {
    AddNative(ToNative(fullPath), attributes);
}

void EntryTable::AddNative(NativeView fullPath, std::uint32_t attributes) {
    paths_.append(fullPath);
    ends_.push_back(paths_.size());
    attributes_.push_back(attributes);
}

NativeView EntryTable::NativePathAt(std::size_t i) const {
    const std::size_t start = i == 0 ? 0 : ends_[i - 1];
    return NativeView(paths_).substr(start, ends_[i] - start);
}

void UnreadFolders::Add(std::u16string folder) {
    ++count;
    if (named.size() < kNamed) named.push_back(std::move(folder));
}

unsigned WalkThreads(unsigned requested) {
    if (requested != 0) return requested;
    return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

// Folders read ahead of the calling thread hold at most this many bytes of blocks; past
// it the reading threads wait, so a walk's memory never grows with the tree.
constexpr std::size_t kReadAheadBytes = std::size_t{32} << 20;
// Spins of the calling thread on a folder being read before it sleeps: most folders are
// read in microseconds, and a sleep and wake-up costs more.
constexpr int kSpins = 2000;

// Whether the walk enters an entry: a folder, not a link. A link to a folder is listed as
// a folder but never entered, so no cycle of links can keep the walk going.
bool Enters(std::uint32_t attributes, const WalkOptions& options) {
    return options.includeSubfolders && (attributes & kAttributeDirectory) != 0 &&
           (attributes & kAttributeReparsePoint) == 0;
}

// One folder of the walk: read once, by a reading thread or by the calling thread,
// whichever takes it first.
struct Task {
    enum State : int { kWaiting, kTaken, kDone };
    NativeString folder;  // full path with its separator
    std::atomic<int> state{kWaiting};
    std::unique_ptr<FolderBlock> block = std::make_unique<FolderBlock>();
    std::vector<std::size_t> cuts;  // where each entered subfolder's contents go
    std::vector<Task*> children;    // those subfolders, in the same order
    std::size_t held = 0;           // bytes counted against the read-ahead
    FsResult result;
};

// What a reading thread reuses from folder to folder.
struct ReaderScratch {
    FolderListing listing;
    std::vector<char> recorded;        // per entry of the listing
    std::vector<std::uint32_t> order;  // the entries recorded or entered, in walk order
    std::vector<std::u16string> keys;  // for the sort by name
};

NativeChar FoldAscii(NativeChar c) {
    return c >= 'A' && c <= 'Z' ? static_cast<NativeChar>(c + 32) : c;
}

// ListNameLess for names of ASCII characters alone, without making their UTF-16 form.
bool AsciiNameLess(NativeView a, NativeView b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] == b[i]) continue;  // most units: folding cannot part equal ones
        const NativeChar x = FoldAscii(a[i]);
        const NativeChar y = FoldAscii(b[i]);
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

// Puts the entries `order` names in the order of ListNameLess. Names of ASCII alone (most
// folders) are compared in place; any other name makes a key for each entry once.
void SortByName(const FolderListing& listing, std::vector<std::uint32_t>& order,
                ReaderScratch& scratch) {
    if (order.size() < 2) return;
    bool ascii = true;
    for (const std::uint32_t i : order) ascii = ascii && IsAscii(listing.NameAt(i));
    if (ascii) {
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return AsciiNameLess(listing.NameAt(a), listing.NameAt(b));
        });
        return;
    }
    std::vector<std::u16string>& keys = scratch.keys;
    keys.resize(listing.size());
    for (const std::uint32_t i : order) keys[i] = ListNameKey(ToUtf16(listing.NameAt(i)));
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (keys[a] != keys[b]) return keys[a] < keys[b];
        return ToUtf16(listing.NameAt(a)) < ToUtf16(listing.NameAt(b));
    });
}

class OrderedWalk {
public:
    OrderedWalk(const WalkRoot& root, const WalkOptions& options, const BlockWalk& walk,
                unsigned readers)
        : root_(root), options_(options), walk_(walk) {
        first_ = &tasks_.emplace_back();
        first_->folder = root.Path();
        for (unsigned i = 0; i < readers; ++i) readers_.emplace_back([this] { Read(); });
    }
    ~OrderedWalk() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        work_.notify_all();
        for (std::thread& reader : readers_) reader.join();
    }

    // Hands the blocks over in walk order; false when onFolder asked to stop.
    bool Emit(FsResult& firstRead) {
        struct Cursor {
            Task* task;
            std::size_t next = 0;
            std::size_t offset = 0;
        };
        std::vector<Cursor> branch;
        const auto enter = [&](Task* task) {
            if (options_.onFolder && !options_.onFolder()) return false;
            Ensure(*task);
            if (task != first_ && !task->result && options_.unread != nullptr)
                options_.unread->Add(ToUtf16(task->folder));
            branch.push_back({task});
            return true;
        };
        if (!enter(first_)) return false;
        firstRead = first_->result;
        while (!branch.empty()) {
            Cursor& at = branch.back();
            Task& task = *at.task;
            const bool more = at.next < task.cuts.size();
            const std::string& bytes = task.block->bytes;
            const std::size_t end = more ? task.cuts[at.next] : bytes.size();
            if (end > at.offset) {
                walk_.deliver(task.folder,
                              std::string_view(bytes).substr(at.offset, end - at.offset));
                at.offset = end;
            }
            if (more) {
                if (!enter(task.children[at.next++])) return false;
                continue;
            }
            Release(task);
            branch.pop_back();
        }
        return true;
    }

private:
    // The task's block, read now by the calling thread unless a reader has it already.
    void Ensure(Task& task) {
        int expected = Task::kWaiting;
        if (task.state.compare_exchange_strong(expected, Task::kTaken)) {
            Process(task, scratch_);
            return;
        }
        for (int i = 0; i < kSpins; ++i) {
            if (task.state.load(std::memory_order_acquire) == Task::kDone) return;
            std::this_thread::yield();
        }
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return task.state.load(std::memory_order_acquire) == Task::kDone; });
    }

    void Process(Task& task, ReaderScratch& scratch) {
        FolderListing& listing = scratch.listing;
        const NativeView relative = NativeView(task.folder).substr(root_.Path().size());
        task.result = ReadFolder(root_, relative, listing);
        // Which entries are recorded is settled first, so that the block can be sized once.
        scratch.recorded.assign(listing.size(), 1);
        std::size_t recordedCount = listing.size();
        std::size_t recordedUnits = listing.names.size();
        if (options_.record) {
            for (std::size_t i = 0; i < listing.size(); ++i) {
                if (options_.record(listing.attributes[i])) continue;
                scratch.recorded[i] = 0;
                --recordedCount;
                recordedUnits -= listing.NameAt(i).size();
            }
        }
        FolderBlock& block = *task.block;
        if (walk_.expected && recordedCount != 0) {
            block.bytes.reserve(walk_.expected(task.folder, recordedCount, recordedUnits));
        }
        // Only what is recorded or entered is sorted, and only when asked.
        std::vector<std::uint32_t>& order = scratch.order;
        order.clear();
        for (std::size_t i = 0; i < listing.size(); ++i) {
            if (scratch.recorded[i] != 0 || Enters(listing.attributes[i], options_))
                order.push_back(static_cast<std::uint32_t>(i));
        }
        if (options_.nameOrder) SortByName(listing, order, scratch);
        std::vector<NativeString> subfolders;
        for (const std::uint32_t i : order) {
            const NativeView name = listing.NameAt(i);
            const std::uint32_t attributes = listing.attributes[i];
            if (scratch.recorded[i] != 0 && walk_.format(block, task.folder, name, attributes)) {
                ++block.entries;
            }
            if (!Enters(attributes, options_)) continue;
            task.cuts.push_back(block.bytes.size());
            NativeString& sub = subfolders.emplace_back(task.folder);
            sub.append(name);
            sub.push_back(static_cast<NativeChar>(PathSeparator()));
        }
        const bool threaded = !readers_.empty();
        std::unique_lock lock(mutex_, std::defer_lock);
        if (threaded) lock.lock();
        task.children.reserve(subfolders.size());
        for (NativeString& sub : subfolders) {
            Task& child = tasks_.emplace_back();
            // Past the longest path the walk takes, a folder is not read but told about.
            if (sub.size() > kMaxWalkPathLength) {
                child.result = FsResult::Failure(ENAMETOOLONG);
                child.state.store(Task::kDone, std::memory_order_relaxed);
            }
            child.folder = std::move(sub);
            task.children.push_back(&child);
        }
        if (threaded) {
            // Reversed, so the first subfolder is taken first: the readers then keep
            // roughly to the order in which the blocks are handed over.
            for (auto it = task.children.rbegin(); it != task.children.rend(); ++it) {
                if ((*it)->state.load(std::memory_order_relaxed) == Task::kWaiting)
                    stack_.push_back(*it);
            }
            task.held = block.bytes.capacity() + task.folder.capacity() * sizeof(NativeChar);
            held_ += task.held;
        }
        // Once done, the task belongs to the calling thread, which may release it at once.
        const std::size_t more = task.children.size();
        task.state.store(Task::kDone, std::memory_order_release);
        if (!threaded) return;
        lock.unlock();
        done_.notify_all();
        // As many readers as there are new folders: waking them all for a folder or two
        // only has them queue on the lock.
        if (more >= readers_.size()) {
            work_.notify_all();
        } else {
            for (std::size_t i = 0; i < more; ++i) work_.notify_one();
        }
    }

    void Release(Task& task) {
        if (walk_.emitted) walk_.emitted(task.block);
        if (!readers_.empty()) {
            bool wake = false;
            {
                const std::lock_guard lock(mutex_);
                wake = held_ >= kReadAheadBytes && held_ - task.held < kReadAheadBytes;
                held_ -= task.held;
            }
            if (wake) work_.notify_all();
        }
        NativeString().swap(task.folder);
        task.block.reset();
        std::vector<std::size_t>().swap(task.cuts);
        std::vector<Task*>().swap(task.children);
    }

    void Read() {
        PrepareWalkThread(root_);
        ReaderScratch scratch;
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [&] { return stop_ || (!stack_.empty() && held_ < kReadAheadBytes); });
            if (stop_) return;
            Task* task = stack_.back();
            stack_.pop_back();
            int expected = Task::kWaiting;
            // The calling thread may have read it meanwhile.
            if (!task->state.compare_exchange_strong(expected, Task::kTaken)) continue;
            lock.unlock();
            Process(*task, scratch);
            lock.lock();
        }
    }

    const WalkRoot& root_;
    const WalkOptions& options_;
    const BlockWalk& walk_;
    std::mutex mutex_;
    std::condition_variable work_;  // readers: a folder to read, or the end
    std::condition_variable done_;  // the calling thread: a folder read
    std::deque<Task> tasks_;        // never moves its elements
    Task* first_ = nullptr;
    std::vector<Task*> stack_;  // folders not yet read, the next on top
    std::size_t held_ = 0;
    bool stop_ = false;
    ReaderScratch scratch_;  // the calling thread's
    std::vector<std::thread> readers_;
};

// The entry records of a block: attribute bits, name length and the name's units.
bool AppendRecord(FolderBlock& block, NativeView, NativeView name, std::uint32_t attributes) {
    const auto length = static_cast<std::uint32_t>(name.size());
    std::string& bytes = block.bytes;
    bytes.append(reinterpret_cast<const char*>(&attributes), sizeof attributes);
    bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
    bytes.append(reinterpret_cast<const char*>(name.data()), name.size() * sizeof(NativeChar));
    return true;
}

template <typename OnRecord>
void ForEachRecord(std::string_view bytes, OnRecord&& onRecord) {
    while (!bytes.empty()) {
        std::uint32_t attributes = 0;
        std::uint32_t length = 0;
        std::memcpy(&attributes, bytes.data(), sizeof attributes);
        std::memcpy(&length, bytes.data() + sizeof attributes, sizeof length);
        bytes.remove_prefix(sizeof attributes + sizeof length);
        if constexpr (sizeof(NativeChar) == 1) {
            onRecord(NativeView(reinterpret_cast<const NativeChar*>(bytes.data()), length),
                     attributes);
        } else {
            // Two-byte units need not be aligned in the block.
            NativeString name(length, NativeChar{});
            std::memcpy(name.data(), bytes.data(), length * sizeof(NativeChar));
            onRecord(NativeView(name), attributes);
        }
        bytes.remove_prefix(length * sizeof(NativeChar));
    }
}

}  // namespace

FsResult WalkFolderBlocks(const std::u16string& folder, const WalkOptions& options,
                          const BlockWalk& walk) {
    if (options.onFolder && !options.onFolder()) return FsResult::Success();
    WalkRoot root;
    if (const FsResult opened = root.Open(WithTrailingSeparator(folder)); !opened) return opened;
    if (FileIdentity identity; walk.rootOpened && root.Identity(identity))
        walk.rootOpened(identity);
    // The first folder has had its yield already.
    WalkOptions rest = options;
    bool first = true;
    rest.onFolder = [&] {
        if (first) return first = false, true;
        return !options.onFolder || options.onFolder();
    };
    const unsigned threads = WalkThreads(options.threads);
    FsResult firstRead = FsResult::Success();
    OrderedWalk ordered(root, rest, walk,
                        threads < 3 || !options.includeSubfolders ? 0 : threads - 1);
    (void)ordered.Emit(firstRead);
    return firstRead;
}

FsResult WalkFolder(const std::u16string& folder, const WalkOptions& options,
                    const FoundEntryCallback& onEntry) {
    std::u16string path;
    BlockWalk walk;
    walk.format = AppendRecord;
    walk.deliver = [&](NativeView folderPath, std::string_view bytes) {
        const std::u16string prefix = ToUtf16(folderPath);
        ForEachRecord(bytes, [&](NativeView name, std::uint32_t attributes) {
            path.assign(prefix);
            AppendUtf16(path, name);
            onEntry(path, attributes);
        });
    };
    return WalkFolderBlocks(folder, options, walk);
}

FsResult WalkFolder(const std::u16string& folder, const WalkOptions& options, EntryTable& entries) {
    NativeString path;
    BlockWalk walk;
    walk.format = AppendRecord;
    walk.deliver = [&](NativeView folderPath, std::string_view bytes) {
        ForEachRecord(bytes, [&](NativeView name, std::uint32_t attributes) {
            path.assign(folderPath);
            path.append(name);
            entries.AddNative(path, attributes);
        });
    };
    walk.rootOpened = [&](const FileIdentity& root) { entries.SetRoot(root); };
    return WalkFolderBlocks(folder, options, walk);
}

}  // namespace rivenor::platform
