// POSIX parts of the profile file: UTF-8 character boundaries and settings files kept as
// symbolic links.

#include "platform/profile_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>

#include "platform/posix/native_path.h"

namespace rivenor::platform {

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t SequenceLength(char lead) {
    const auto c = static_cast<unsigned char>(lead);
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 1;
}

}  // namespace

// How many of `bytes` fit in `limit` bytes without cutting a UTF-8 character in half;
// bytes that are not UTF-8 count one by one.
std::size_t ProfileFittingLength(std::string_view bytes, std::size_t limit) {
    if (bytes.size() <= limit || limit == 0 || !IsContinuationByte(bytes[limit])) {
        return std::min(bytes.size(), limit);
    }
    std::size_t lead = limit - 1;
    while (lead > 0 && limit - lead < 4 && IsContinuationByte(bytes[lead])) --lead;
    const std::size_t length = SequenceLength(bytes[lead]);
    if (IsContinuationByte(bytes[lead]) || length == 1 || lead + length <= limit ||
        lead + length > bytes.size()) {
        return limit;
    }
    for (std::size_t i = lead + 1; i < lead + length; ++i) {
        if (!IsContinuationByte(bytes[i])) return limit;
    }
    return lead;
}

// A settings file kept as a symbolic link (as dotfile managers do) stays a link: the
// replacement goes to the file it points to, followed link by link, so that a link whose
// file is not there yet gets that file rather than being replaced itself.
FsResult ProfileWriteTarget(const std::u16string& path, std::u16string& target) {
    constexpr int kMaxLinks = 40;  // as the kernel allows in one path
    std::string current = posix::NativePath(path);
    for (int followed = 0; followed <= kMaxLinks; ++followed) {
        struct stat status;
        if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            target = followed == 0 ? path : posix::FromNative(current);
            return FsResult::Success();
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t length = readlink(current.c_str(), link.data(), link.size());
        if (length < 0) return FsResult::Failure(errno);
        link.resize(static_cast<std::size_t>(length));
        if (link.empty()) return FsResult::Failure(ENOENT);
        if (link.front() != '/') {
            const std::size_t slash = current.rfind('/');
            if (slash != std::string::npos) link = current.substr(0, slash + 1) + link;
        }
        current = std::move(link);
    }
    return FsResult::Failure(ELOOP);
}

bool IsFileNotFound(const FsResult& result) { return result.error == ENOENT; }

}  // namespace rivenor::platform
