#pragma once
// A file written record by record, each record handed to the system at once (no buffer in
// the process), so that what was written survives the process being killed. Bytes are
// written as given: no code page conversion.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fs_result.h"

namespace rivenor::platform {

class AppendFile {
public:
    AppendFile() = default;
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Opens `path` for writing at its end, creating it when missing (private to the user);
    // `truncate` empties it first. A link or anything but a regular file is refused.
    FsResult Open(const std::u16string& path, bool truncate);
    FsResult Append(std::string_view bytes);
    // Down to the disk, for what must outlast a power cut as well.
    FsResult Sync();
    FsResult Close();
    bool IsOpen() const { return handle_ != kClosed; }

private:
    static constexpr std::intptr_t kClosed = -1;
    std::intptr_t handle_ = kClosed;
    std::string seamPath_;
};

}  // namespace rivenor::platform
