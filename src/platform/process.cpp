// What the process facts share on every platform: the program's location split into
// folder and base name, and the overrides that tests use for it and for the clock.

#include "platform/process.h"

#include "common/strings.h"
#include "platform/process_system.h"

namespace rivenor::platform {

namespace {

struct ProgramLocation {
    std::u16string folder;
    std::u16string baseName;
};

// An empty field means no override for that field. The function-local static is built on first
// use, so initializers in other files can call this too.
ProgramLocation& Override() {
    static ProgramLocation location;
    return location;
}

ProgramLocation RealLocation() {
    const std::u16string exe = SystemProgramPath();
    // With "/" as a separator, "/opt/app/tool.exe" splits into "/opt/app/" and "tool". A path
    // without a separator gets the current folder, which still ends with one.
    const std::size_t slash = exe.find_last_of(ProgramPathSeparators());
    ProgramLocation location;
    location.folder = slash == std::u16string::npos ? u"." + std::u16string(PathSeparatorString())
                                                    : exe.substr(0, slash + 1);
    location.baseName = slash == std::u16string::npos ? exe : exe.substr(slash + 1);
    constexpr std::u16string_view exeSuffix = u".exe";
    if (EndsWithIgnoringCase(location.baseName, exeSuffix)) {
        location.baseName.resize(location.baseName.size() - exeSuffix.size());
    }
    return location;
}

// The system is asked once and the answer kept; overrides live apart, so clearing them brings
// these values back.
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
    // Folder and base name fall back separately, so UseProgramBaseName leaves the real folder in
    // effect.
    return Override().folder.empty() ? Real().folder : Override().folder;
}

std::u16string ProgramBaseName() {
    return Override().baseName.empty() ? Real().baseName : Override().baseName;
}

void UseProgramBaseName(std::u16string baseName) { Override().baseName = std::move(baseName); }

void OverrideProgramLocationForTesting(std::u16string folder, std::u16string baseName) {
    // Both fields are replaced, which also drops a name set earlier through UseProgramBaseName.
    Override() = {std::move(folder), std::move(baseName)};
}

// Calling an empty std::function would throw, hence the test first; setting an empty clock returns
// to system time.
LocalDateTime CurrentLocalTime() { return Clock() ? Clock()() : SystemLocalTime(); }

void SetClockForTesting(std::function<LocalDateTime()> clock) { Clock() = std::move(clock); }

}  // namespace rivenor::platform
