#pragma once
// What a failed call's error number means for a user, so that a message can say why a
// folder or file could not be used without knowing the platform's numbers.

namespace rivenor::platform {

enum class ErrorKind { AccessDenied, NotFound, NotAFolder, Other };

// `error` is an FsResult's number (errno on POSIX, GetLastError() on Windows).
ErrorKind KindOfError(int error);

}  // namespace rivenor::platform
