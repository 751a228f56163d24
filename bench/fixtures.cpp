/*
 * Makes the folders, trees and pair files the jobs work on, reads back their state for checks, and
 * removes them at the end. Whatever builds a fixture stops the program through Fail when a step
 * goes wrong, since figures from half a fixture would mean nothing. The functions that read state
 * report trouble in their result instead, as an empty list, 0 or -1. Work on many folders is split
 * by folder over InParallel, so that no two threads fill the same one. ScratchFolder owns the root
 * folder and hands it to RemoveTree when it is destroyed.
 */
#include "fixtures.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "common/strings.h"

namespace rivenor::bench {

namespace {

// perror prints the current errno, so call this straight after the step that failed. Exit code 2
// keeps a broken fixture apart from the 1 for failed runs.
[[noreturn]] void Fail(const std::string& what) {
    std::perror(what.c_str());
    std::exit(2);
}

int WorkerCount() {
    const unsigned hardware = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown, which becomes 1 here; 64 cores
    // become 8.
    return static_cast<int>(std::clamp(hardware, 1u, 8u));
}

// Runs job(i) for i in [0, count) on a few threads.
template <typename Job>
void InParallel(int count, const Job& job) {
    // Each worker draws the next index until it draws one past the end, so every index is handled
    // once, in no fixed order, and a slow folder holds up one worker only. Jobs run at the same
    // time and must not share unguarded state. All workers are joined before the return, so
    // capturing by reference holds.
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < WorkerCount(); ++w) {
        workers.emplace_back([&] {
            for (int i = next++; i < count; i = next++) job(i);
        });
    }
    for (std::thread& worker : workers) worker.join();
}

std::string Numbered(const char* prefix, int n, int width, const char* suffix) {
    char buffer[64];
    // The star takes the zero-padded width from the arguments: "file", 7, 3, ".txt" gives
    // "file007.txt".
    std::snprintf(buffer, sizeof buffer, "%s%0*d%s", prefix, width, n, suffix);
    return buffer;
}

// Used as the padding width for the highest number, so that all names are equally long and sort by
// number.
int Digits(int n) { return static_cast<int>(std::to_string(n).size()); }

void CreateEmptyFile(int dirFd, const std::string& name) {
    // O_EXCL makes a name that is already there an error, so a repeated name cannot quietly leave
    // the folder with fewer files than asked for.
    const int fd = openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) Fail(name);
    close(fd);
}

// Takes over dirFd: closedir closes it, so callers must not. The folder stays open while its
// subfolders are emptied, which costs one descriptor per level of depth. Failed removals are
// passed over, and the folder then simply stays.
void RemoveContents(int dirFd) {
    DIR* dir = fdopendir(dirFd);
    if (dir == nullptr) return;
    std::vector<std::string> folders;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (entry->d_type == DT_DIR) {
            folders.push_back(name);
        } else {
            unlinkat(dirFd, name.c_str(), 0);
        }
    }
    for (const std::string& name : folders) {
        // O_NOFOLLOW refuses a symbolic link, so nothing outside the tree is emptied.
        const int sub =
            openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) RemoveContents(sub);
        unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
    }
    closedir(dir);
}

// Copies the shape of the folder `fromFd` into the new folder `toFd`; returns the
// entries made.
std::int64_t CopyShape(int fromFd, int toFd) {
    // Takes over fromFd and closes it on both ways out, while toFd stays with the caller. That is
    // why the recursion below closes only its own "to".
    DIR* dir = fdopendir(fromFd);
    if (dir == nullptr) {
        close(fromFd);
        return 0;
    }
    std::int64_t made = 0;
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        struct stat st {};
        // Looks at a link itself, not at its target, so links are copied as links and cannot lead
        // the walk in a circle. An entry that is gone by now is skipped.
        if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (mkdirat(toFd, name, 0755) != 0) Fail(name);
            const int from =
                openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            const int to = openat(toFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (to < 0) Fail(name);
            ++made;
            // A source folder that cannot be opened is still made and counted, but stays empty.
            if (from >= 0) made += CopyShape(from, to);
            close(to);
        } else if (S_ISLNK(st.st_mode)) {
            char target[PATH_MAX];
            const ssize_t n = readlinkat(dirfd(dir), name, target, sizeof target - 1);
            if (n < 0) continue;
            // readlinkat adds no terminator; the size passed above leaves room for this one.
            target[n] = '\0';
            if (symlinkat(target, toFd, name) != 0) Fail(name);
            ++made;
        } else if (S_ISREG(st.st_mode)) {
            // Regular files become empty ones of the same name. Sockets, pipes and devices match
            // no branch and are left out.
            CreateEmptyFile(toFd, name);
            ++made;
        }
    }
    closedir(dir);
    return made;
}

}  // namespace

std::int64_t CopyTreeShape(const std::vector<std::string>& sources, const std::string& root,
                           int copies) {
    if (mkdir(root.c_str(), 0755) != 0) Fail(root);
    std::vector<std::pair<std::string, std::string>> folders;  // from, to
    for (int copy = 1; copy <= copies; ++copy) {
        const std::string base = root + "/copy" + std::to_string(copy);
        if (mkdir(base.c_str(), 0755) != 0) Fail(base);
        for (const std::string& source : sources) {
            // Keeps the last part of the path: "/usr/include" gives "include". Sources need
            // different last parts and no slash at the end, or the mkdir below fails on a folder
            // that exists.
            const std::string to = base + "/" + source.substr(source.rfind('/') + 1);
            if (mkdir(to.c_str(), 0755) != 0) Fail(to);
            folders.emplace_back(source, to);
        }
    }
    // Counts the folders already made, one per copy plus one per source in it, but not the root: 2
    // copies of 3 sources start at 8.
    std::atomic<std::int64_t> made{static_cast<std::int64_t>(copies * (sources.size() + 1))};
    InParallel(static_cast<int>(folders.size()), [&](int i) {
        const auto& [from, to] = folders[static_cast<std::size_t>(i)];
        const int fromFd = open(from.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int toFd = open(to.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (toFd < 0) Fail(to);
        // CopyShape closes fromFd, so only toFd is closed here.
        if (fromFd >= 0) made += CopyShape(fromFd, toFd);
        close(toFd);
    });
    return made;
}

ScratchFolder::ScratchFolder(bool keep) : keep_(keep) {
    const char* tmp = std::getenv("TMPDIR");
    // A TMPDIR that is set but empty counts as not set.
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/rivenor-bench.XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) Fail(pattern);
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    if (keep_) {
        std::printf("fixtures kept in %s\n", path_.c_str());
    } else {
        RemoveTree(path_);
    }
}

void RemoveTree(const std::string& path) {
    // Only the folders directly below path are shared out among threads; everything deeper is
    // removed by the thread that took its top folder.
    std::vector<std::string> top;
    if (DIR* dir = opendir(path.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && entry->d_type == DT_DIR) top.push_back(name);
        }
        closedir(dir);
    }
    // The big folders first, each on its own thread; then whatever is left.
    InParallel(static_cast<int>(top.size()), [&](int i) {
        const std::string sub = path + "/" + top[static_cast<std::size_t>(i)];
        const int fd = open(sub.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) RemoveContents(fd);
        rmdir(sub.c_str());
    });
    // This pass takes the loose files at the top and anything the threads left. The folder itself
    // must go last, since rmdir works only on an empty one.
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) RemoveContents(fd);
    rmdir(path.c_str());
}

std::vector<std::string> MakeFlatFolder(const std::string& folder, int count) {
    if (mkdir(folder.c_str(), 0755) != 0) Fail(folder);
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) Fail(folder);
    std::vector<std::string> names;
    for (int n = 1; n <= count; ++n) {
        // A count of 300 gives file001.txt to file300.txt, so the returned names are already in
        // byte order.
        names.push_back(Numbered("file", n, Digits(count), ".txt"));
        CreateEmptyFile(dirFd, names.back());
    }
    close(dirFd);
    return names;
}

void MakeFolderOf(const std::string& folder, const std::vector<std::string>& names) {
    if (mkdir(folder.c_str(), 0755) != 0) Fail(folder);
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) Fail(folder);
    for (const std::string& name : names) CreateEmptyFile(dirFd, name);
    close(dirFd);
}

void MakeTree(const std::string& root, int folders, int filesPerFolder) {
    if (mkdir(root.c_str(), 0755) != 0) Fail(root);
    // Each index makes and fills its own subfolder. 10 folders of 30 files give dir01 to dir10,
    // each with file01.dat to file30.dat.
    InParallel(folders, [&](int i) {
        const std::string sub = root + "/" + Numbered("dir", i + 1, Digits(folders), "");
        if (mkdir(sub.c_str(), 0755) != 0) Fail(sub);
        const int dirFd = open(sub.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0) Fail(sub);
        for (int n = 1; n <= filesPerFolder; ++n) {
            CreateEmptyFile(dirFd, Numbered("file", n, Digits(filesPerFolder), ".dat"));
        }
        close(dirFd);
    });
}

int ListNameOrder(const char* a, const char* b) {
    const std::u16string x = DecodeUtf8Escaped(a);
    const std::u16string y = DecodeUtf8Escaped(b);
    // Builds the three-way answer a C sort expects from a less-than test; 0 means neither name
    // goes before the other. LimitNames passes this on, so its list follows the order of
    // ListNameLess.
    return ListNameLess(x, y) ? -1 : ListNameLess(y, x) ? 1 : 0;
}

std::vector<std::string> SortedNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    // Plain byte order, not ListNameOrder; readdir returns names in no set order, so two listings
    // can be compared only once sorted.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::uint64_t> InodesOf(const std::string& folder,
                                    const std::vector<std::string>& names) {
    std::vector<std::uint64_t> inodes;
    inodes.reserve(names.size());
    for (const std::string& name : names) {
        struct stat st {};
        // A missing file gives 0 instead of being left out, so the result stays in step with
        // names. A rename keeps the inode, so equal numbers before and after show that the same
        // file got the new name.
        inodes.push_back(lstat((folder + "/" + name).c_str(), &st) == 0 ? st.st_ino : 0);
    }
    return inodes;
}

// Each name ends in a NUL, the one byte besides the slash that a file name cannot hold, so no name
// needs escaping. The pair "a", "b" takes 4 bytes.
void WritePairs(const std::string& path, const std::vector<NamePair>& pairs) {
    std::string bytes;
    for (const NamePair& pair : pairs) {
        bytes += pair.from;
        bytes += '\0';
        bytes += pair.to;
        bytes += '\0';
    }
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    // Flushing here brings out a write error, such as a full disk, while it can still be reported.
    if (!out.flush()) Fail(path);
}

long RenameEach(const std::string& folder, const std::vector<NamePair>& pairs, bool back) {
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) Fail(folder);
    long failed = 0;
    for (const NamePair& pair : pairs) {
        const std::string& from = back ? pair.to : pair.from;
        const std::string& to = back ? pair.from : pair.to;
        // RENAME_NOREPLACE makes a taken name count as a failure instead of overwriting that file.
        // The pairs are walked in the same order both ways, so each target must be free when its
        // turn comes.
        if (renameat2(dirFd, from.c_str(), dirFd, to.c_str(), RENAME_NOREPLACE) != 0) ++failed;
    }
    close(dirFd);
    return failed;
}

SecondsPair TimesOf(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return {};
    // Whole seconds only, last write first and last access second.
    return {st.st_mtim.tv_sec, st.st_atim.tv_sec};
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::int64_t FileSize(const std::string& path) {
    struct stat st {};
    // -1 tells a missing file from an empty one.
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

std::int64_t CountLines(const std::string& path) {
    const std::string bytes = ReadFile(path);
    // Counts line ends, so a last line without one is not included: "a\nb" gives 1.
    return std::count(bytes.begin(), bytes.end(), '\n');
}

std::string Grouped(std::int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    // Works from the right: 1234567 becomes 1234,567 and then 1,234,567. Stopping above 0 keeps
    // 123 from getting a comma in front, and the sign is put back last so that it does not shift
    // the groups.
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) {
        digits.insert(static_cast<std::size_t>(i), ",");
    }
    return value < 0 ? "-" + digits : digits;
}

}  // namespace rivenor::bench
