#pragma once
// Outcome of a platform operation: success, or the platform's own error number
// (errno on POSIX, GetLastError() on Windows), so callers can tell failures apart and
// show the number where a message needs it.

namespace rivenor::platform {

struct [[nodiscard]] FsResult {
    int error = 0;

    bool ok() const { return error == 0; }
    explicit operator bool() const { return ok(); }
    static FsResult Success() { return {}; }
    static FsResult Failure(int code) { return {code != 0 ? code : -1}; }
};

}  // namespace rivenor::platform
