#pragma once
// The folders the benchmarks work on, made fresh in a temporary folder, and the untimed
// steps that check a run's result and bring a fixture back between runs.

#include <cstdint>
#include <string>
#include <vector>

namespace rivenor::bench {

// A new folder under $TMPDIR (or /tmp), removed with all it holds when this goes.
class ScratchFolder {
public:
    explicit ScratchFolder(bool keep);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool keep_;
};

// Removes a folder and everything under it, the subfolders in parallel.
void RemoveTree(const std::string& path);

// `count` empty files "file<n>.txt", n zero-padded to the digits of `count`; returns
// their names in ascending byte order.
std::vector<std::string> MakeFlatFolder(const std::string& folder, int count);
// A new folder holding an empty file of each of `names`.
void MakeFolderOf(const std::string& folder, const std::vector<std::string>& names);

// `folders` subfolders "dir<n>" of `filesPerFolder` empty files "file<n>.dat" each.
void MakeTree(const std::string& root, int folders, int filesPerFolder);

// The folders, links and names of the files under each of `sources`, `copies` times over:
// `root`/copy<n>/<the source's last name>/..., every file empty, every link a link to the
// same target. Entries neither a file, a folder nor a link are left out; returns the
// entries made.
std::int64_t CopyTreeShape(const std::vector<std::string>& sources, const std::string& root,
                           int copies);

// The names in a folder (no "." and ".."), in ascending byte order.
std::vector<std::string> SortedNames(const std::string& folder);

// The order of the name list for two names of a folder (limit_name_order): as the engine
// orders names for people.
int ListNameOrder(const char* a, const char* b);

// Inode number of each name, in the order given.
std::vector<std::uint64_t> InodesOf(const std::string& folder,
                                    const std::vector<std::string>& names);

struct NamePair {
    std::string from, to;
};

// "from\0to\0" for each pair, the input of the renameat2 loop.
void WritePairs(const std::string& path, const std::vector<NamePair>& pairs);

// Renames each pair (or each pair back, to -> from) without replacing; returns failures.
long RenameEach(const std::string& folder, const std::vector<NamePair>& pairs, bool back);

// Last-write and last-access times in whole seconds, or -1 when unreadable.
struct SecondsPair {
    std::int64_t lastWrite = -1, lastAccess = -1;
};
SecondsPair TimesOf(const std::string& path);

std::string ReadFile(const std::string& path);
std::int64_t FileSize(const std::string& path);
std::int64_t CountLines(const std::string& path);

// 30000 -> "30,000".
std::string Grouped(std::int64_t value);

}  // namespace rivenor::bench
