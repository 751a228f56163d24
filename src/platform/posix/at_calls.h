#pragma once
// Calls on a name relative to a folder descriptor, shared by the full-path calls
// (file_system.h, file_identity.h) and the folder handle (folder_handle.h). With AT_FDCWD
// the name is a path of its own.

#include <string_view>

#include "platform/file_identity.h"
#include "platform/fs_result.h"

namespace rivenor::platform::posix {

struct AtName {
    int dir;           // a folder descriptor, or AT_FDCWD
    const char* name;  // relative to `dir`
};

// renameat2 with RENAME_NOREPLACE; where the file system refuses the flag, a regular file
// is linked under the new name, checked, and unlinked under the old one. `seamPath` is
// `from` as a full path, for the fault seam (Rename, Link, Unlink); it may be left empty
// while no hook is installed.
FsResult RenameNoReplaceAt(AtName from, AtName to, std::string_view seamPath);

// The identity of the entry itself; a link is not followed.
FsResult FileIdentityAt(AtName entry, FileIdentity& identity);

}  // namespace rivenor::platform::posix
