#pragma once
// Facts about the running process and its surroundings.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace rivenor::platform {

// The folder of the program file, ending with the path separator.
std::u16string ProgramFolder();
// The program file's name without folder and without ".exe".
std::u16string ProgramBaseName();
// A second program of the family (the command line) names the files it writes, such as the
// rename log, as the window does: it takes the window's base name.
void UseProgramBaseName(std::u16string baseName);
// Tests point these elsewhere; empty strings restore the real values.
void OverrideProgramLocationForTesting(std::u16string folder, std::u16string baseName);

std::optional<std::u16string> GetEnvironmentVariable(const std::u16string& name);
// The current working folder, without a trailing separator (except for a root).
std::u16string CurrentFolder();

struct LocalDateTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
    bool operator==(const LocalDateTime&) const = default;
};

// The local clock; tests pin it.
LocalDateTime CurrentLocalTime();
void SetClockForTesting(std::function<LocalDateTime()> clock);

// A descriptor that becomes readable once the process is asked to end by a signal
// (SIGTERM, SIGHUP, SIGINT on POSIX), from the first call on; the caller reads what is
// pending. -1 where no such request comes (a Windows window gets a close message).
int TerminationRequests();

// 2 for the NT family (folders can be opened to set their times), as Windows reports it.
int GetPlatformId();

// This process's id: what a change kept in the history is told apart by.
std::uint64_t ProcessId();

}  // namespace rivenor::platform
