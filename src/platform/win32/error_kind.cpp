/*
 * Sorts Win32 error codes into a few portable kinds; any code not listed, zero included, becomes
 * Other.
 */
#include "platform/error_kind.h"

#include <windows.h>

namespace rivenor::platform {

ErrorKind KindOfError(int error) {
    switch (static_cast<DWORD>(error)) {
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return ErrorKind::AccessDenied;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_BAD_NETPATH:
            return ErrorKind::NotFound;
        // GetFolderIdentity also returns this code itself when the path opens but is no directory.
        case ERROR_DIRECTORY:
            return ErrorKind::NotAFolder;
        default:
            return ErrorKind::Other;
    }
}

}  // namespace rivenor::platform
