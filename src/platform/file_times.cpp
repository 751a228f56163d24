// The parts of the file time operations that are the same on every platform.

#include "platform/file_times.h"

namespace rivenor::platform {

void FileTimesHandle::Close() {
    nativePath_.clear();
    open_ = false;
}

FsResult ReadFileTimes(const std::u16string& path, std::uint32_t openFlags, FileTimes& times) {
    FileTimesHandle handle;
    if (FsResult opened = handle.Open(path, TimesAccess::Read, openFlags); !opened) return opened;
    return handle.Get(times);
}

}  // namespace rivenor::platform
