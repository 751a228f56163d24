#pragma once
// Reads one folder of a walk at a time, relative to the walk's first folder, for the
// walk engine (folder_walk.h), which may read several folders at once on its threads.
// Each thread has a reader of its own; the root is shared and only read.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_identity.h"
#include "platform/fs_result.h"
#include "platform/native_name.h"

namespace rivenor::platform {

// The entries of one folder in the file system's order, "." and ".." left out: the
// names in one buffer and the attribute bits of file_system.h.
struct FolderListing {
    NativeString names;
    std::vector<std::uint32_t> ends;  // end of each name in `names`
    std::vector<std::uint32_t> attributes;

    std::size_t size() const { return ends.size(); }
    NativeView NameAt(std::size_t i) const {
        const std::uint32_t start = i == 0 ? 0 : ends[i - 1];
        return NativeView(names).substr(start, ends[i] - start);
    }
    void Add(NativeView name, std::uint32_t attributes);
    void clear();
};

// The first folder of a walk, opened once. A link chosen as that folder is followed;
// below it no link is: a subfolder that has become a link since it was listed is
// refused, wherever on its way the link was put.
class WalkRoot {
public:
    WalkRoot() = default;
    ~WalkRoot();
    WalkRoot(const WalkRoot&) = delete;
    WalkRoot& operator=(const WalkRoot&) = delete;

    // `folder` ends with the separator. Goes through the fault seam as a folder read.
    FsResult Open(const std::u16string& folder);
    // The folder's path in native form, with its trailing separator.
    const NativeString& Path() const { return path_; }
    // The device and number of the folder opened; false where the platform holds none.
    bool Identity(FileIdentity& identity) const;

private:
    friend FsResult ReadFolder(const WalkRoot&, NativeView, FolderListing&);
    friend void PrepareWalkThread(const WalkRoot&);
    NativeString path_;
    std::intptr_t handle_ = -1;
    std::u16string finalPath_;  // Windows: where the root leads, as the system names it
};

// Reads the folder `relative` below the root (empty for the root itself; otherwise with
// a trailing separator) into `listing`, which is emptied first. A folder that fails
// part way keeps what was read.
FsResult ReadFolder(const WalkRoot& root, NativeView relative, FolderListing& listing);

// Tests walk as on a kernel without openat2 (before Linux 5.6), where each folder is
// opened by its full path and a link is refused as its last step only. No effect on
// Windows.
void PretendOpenat2MissingForTesting(bool missing);

// Called once on each thread of a walk before it reads: POSIX gives the thread a table
// of file descriptors of its own, since one shared table makes every open and close
// wait for the others; the table holds no descriptor of the process but `root`'s.
void PrepareWalkThread(const WalkRoot& root);

}  // namespace rivenor::platform
