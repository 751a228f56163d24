#pragma once
// Calls on a name relative to a folder descriptor, shared by the full-path calls
// (file_system.h, file_identity.h) and the folder handle (folder_handle.h). With AT_FDCWD
// the name is a path of its own.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_identity.h"
#include "platform/fs_result.h"

namespace rivenor::platform::posix {

struct AtName {
    int dir;           // a folder descriptor, or AT_FDCWD
    const char* name;  // relative to `dir`
};

// How one folder's volume takes a rename that must not replace, learned at its first
// refusal: on a network volume every refused call is a round trip, so a run pays for one,
// not one per file. A fresh value tries the no-replace flag first.
struct RenameWay {
    enum class Kind : std::uint8_t {
        Flag,         // renameat2 RENAME_NOREPLACE
        Link,         // link under the new name, check it, unlink the old name
        Reservation,  // create the new name exclusively, rename over it, check
    };
    Kind kind = Kind::Flag;
    bool foldsCase = false;  // names differing only in case are one entry there
    // Names a fallback made and then could not remove (the volume refused): empty files
    // or second names of a file, for the run to tell the user about.
    std::vector<std::string> leftBehind;
};

// A rename that never replaces, the way `way` says, learning a fallback when the volume
// refuses: regular files by link where links work and keep their identity, anything else
// over a reservation of the new name. What a fallback made it removes before it reports
// a failure. `seamFrom` and `seamTo` are the two names as full paths, for the fault seam
// (Rename, Link, Reserve, RenameOver with `from`; Unlink with the name it removes); they
// may be left empty while no hook is installed.
FsResult RenameNoReplaceAt(AtName from, AtName to, std::string_view seamFrom,
                           std::string_view seamTo, RenameWay& way);

// The identity of the entry itself; a link is not followed.
FsResult FileIdentityAt(AtName entry, FileIdentity& identity);

}  // namespace rivenor::platform::posix
