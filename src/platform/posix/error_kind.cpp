/*
 * Sorts errno values into the few kinds that callers tell apart; a value not listed, 0 included,
 * comes out as Other.
 */
#include "platform/error_kind.h"

#include <cerrno>

namespace rivenor::platform {

ErrorKind KindOfError(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return ErrorKind::AccessDenied;
        case ENOENT:
            return ErrorKind::NotFound;
        case ENOTDIR:
            return ErrorKind::NotAFolder;
        default:
            return ErrorKind::Other;
    }
}

}  // namespace rivenor::platform
