#pragma once
// A tree deeper than the system's path limit (POSIX): `levels` nested folders with long
// names, each holding the file "f.txt". Built and removed with calls relative to open
// folders, since the deepest full paths are too long to name in one call.

#include <cstddef>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace rivenor::testing {

class DeepTree {
public:
    static constexpr int kLevels = 30;
    static constexpr std::size_t kNameLength = 202;

    explicit DeepTree(const TempFolder& base, int levels = kLevels);
    ~DeepTree();
    DeepTree(const DeepTree&) = delete;
    DeepTree& operator=(const DeepTree&) = delete;

    // The name of the folder at `level` (from 1).
    static std::string Name(int level);
    // The folder `levels` deep, UTF-16 with its trailing separator (0: the base itself).
    std::u16string Folder(int levels) const;
    // Every folder and file of the tree as full paths in UTF-8, folders ending with '/'.
    std::vector<std::string> Entries() const;
    // Of those, the ones whose full path is PATH_MAX bytes or more.
    std::size_t EntriesPastTheLimit() const;

private:
    std::string base_;  // with its trailing separator
    int levels_;
};

}  // namespace rivenor::testing
