#include "platform/process.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "platform/posix/native_path.h"

namespace rivenor::platform {

using posix::FromNative;
using posix::NativePath;

namespace {

struct ProgramLocation {
    std::u16string folder;
    std::u16string baseName;
};

ProgramLocation& Override() {
    static ProgramLocation location;
    return location;
}

ProgramLocation RealLocation() {
    std::string exe(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", exe.data(), exe.size());
    exe.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    const std::size_t slash = exe.rfind('/');
    ProgramLocation location;
    location.folder = FromNative(slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1));
    location.baseName = FromNative(slash == std::string::npos ? exe : exe.substr(slash + 1));
    constexpr std::u16string_view exeSuffix = u".exe";
    if (EndsWithIgnoringCase(location.baseName, exeSuffix)) {
        location.baseName.resize(location.baseName.size() - exeSuffix.size());
    }
    return location;
}

const ProgramLocation& Real() {
    static const ProgramLocation location = RealLocation();
    return location;
}

std::function<LocalDateTime()>& Clock() {
    static std::function<LocalDateTime()> clock;
    return clock;
}

}  // namespace

std::u16string ProgramFolder() {
    return Override().folder.empty() ? Real().folder : Override().folder;
}

std::u16string ProgramBaseName() {
    return Override().baseName.empty() ? Real().baseName : Override().baseName;
}

void OverrideProgramLocationForTesting(std::u16string folder, std::u16string baseName) {
    Override() = {std::move(folder), std::move(baseName)};
}

std::optional<std::u16string> GetEnvironmentVariable(const std::u16string& name) {
    const char* value = std::getenv(NativePath(name).c_str());
    if (value == nullptr) return std::nullopt;
    return FromNative(value);
}

std::u16string CurrentFolder() {
    std::string buffer(4096, '\0');
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return u"/";
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return FromNative(buffer);
}

LocalDateTime CurrentLocalTime() {
    if (Clock()) return Clock()();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

void SetClockForTesting(std::function<LocalDateTime()> clock) { Clock() = std::move(clock); }

// Linux can open folders to set their times, which is what the NT family allows.
int GetPlatformId() { return 2; }

}  // namespace rivenor::platform
