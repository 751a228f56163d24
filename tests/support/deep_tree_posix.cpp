/*
 * Builds and removes a chain of nested folders whose deepest full paths exceed what one system
 * call accepts. Going down and clearing up, it names each entry by one short component relative to
 * an open descriptor of its parent, so path length never matters there. Full paths are only
 * assembled as strings, for callers to compare or pass on.
 */
#include "support/deep_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/strings.h"

namespace rivenor::testing {

namespace {

// Empties the folder `fd` and every folder below it, by names relative to open folders.
void RemoveContents(int fd) {
    // closedir also closes the descriptor given to fdopendir, so a duplicate is handed over and
    // `fd` stays open for the openat and unlinkat calls below.
    DIR* dir = fdopendir(dup(fd));
    if (dir == nullptr) return;
    // The names are gathered before anything is removed, so the folder does not change while
    // readdir walks it.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    for (const std::string& name : names) {
        // O_DIRECTORY makes plain files fail here, and O_NOFOLLOW symbolic links, so both are
        // unlinked themselves and a link's target is never emptied.
        const int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) {
            RemoveContents(sub);
            close(sub);
            unlinkat(fd, name.c_str(), AT_REMOVEDIR);
        } else {
            unlinkat(fd, name.c_str(), 0);
        }
    }
}

}  // namespace

DeepTree::DeepTree(const TempFolder& base, int levels)
    : base_(EncodeUtf8Escaped(base.Folder())), levels_(levels) {
    int fd = open(base_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 1; level <= levels && fd >= 0; ++level) {
        const std::string name = Name(level);
        mkdirat(fd, name.c_str(), 0700);
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // The parent is closed once the child is open, so one descriptor is carried down however
        // deep the tree goes.
        close(fd);
        fd = next;
        if (fd >= 0) close(openat(fd, "f.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    }
    if (fd >= 0) close(fd);
}

DeepTree::~DeepTree() {
    const int fd = open(base_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    const int first = openat(fd, Name(1).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (first >= 0) {
        RemoveContents(first);
        close(first);
        unlinkat(fd, Name(1).c_str(), AT_REMOVEDIR);
    }
    close(fd);
}

std::string DeepTree::Name(int level) {
    // Adding 100 and dropping the first digit pads to two digits: level 7 gives "107", then "d07",
    // filled with 'x' to 202 bytes.
    std::string name = "d" + std::to_string(100 + level).substr(1);
    name.resize(kNameLength, 'x');
    return name;
}

std::u16string DeepTree::Folder(int levels) const {
    std::string path = base_;
    for (int level = 1; level <= levels; ++level) path += Name(level) + "/";
    return DecodeUtf8Escaped(path);
}

std::vector<std::string> DeepTree::Entries() const {
    std::vector<std::string> entries;
    std::string folder = base_;
    for (int level = 1; level <= levels_; ++level) {
        folder += Name(level) + "/";
        entries.push_back(folder);
        entries.push_back(folder + "f.txt");
    }
    return entries;
}

std::size_t DeepTree::EntriesPastTheLimit() const {
    std::size_t count = 0;
    // PATH_MAX counts the terminating null, so a path of exactly that many bytes is already too
    // long.
    for (const std::string& entry : Entries()) count += entry.size() >= PATH_MAX ? 1 : 0;
    return count;
}

}  // namespace rivenor::testing
