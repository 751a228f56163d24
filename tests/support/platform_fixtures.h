#pragma once
// What test set-up needs of the operating system beyond portable C++: entries the
// platform lists as hidden or system, links, environment variables, file identity.
// One implementation per platform (platform_fixtures_posix.cpp / _win32.cpp), so that
// tests stay the same source on both and skip only what cannot exist on one of them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace rivenor::testing {

// Marks an existing file or folder hidden. POSIX has no attribute for it: there the name
// must begin with "." already, and false says it does not. On Windows the hidden
// attribute is set (Wine alone would call dot names hidden; Windows does not).
bool MakeHidden(const std::filesystem::path& path);

// Creates an entry that the platform lists with the system attribute: a FIFO on POSIX,
// a file with FILE_ATTRIBUTE_SYSTEM on Windows. False when it cannot be made.
bool MakeSystemEntry(const std::filesystem::path& path);

// Whether a creation time written through the platform layer reads back: not on Linux
// file systems, and not under Wine, which keeps none of its own.
bool CreationTimeSettable();

// Symbolic links; false where the platform refuses them (Windows without the privilege),
// so that the test can skip.
bool MakeFileLink(const std::filesystem::path& target, const std::filesystem::path& link);
bool MakeFolderLink(const std::filesystem::path& target, const std::filesystem::path& link);
// The same, and under Wine, where CreateSymbolicLinkW makes nothing, a link made on the
// Linux side, which Wine follows as Windows follows a junction.
bool MakeFolderLinkEvenUnderWine(const std::filesystem::path& target,
                                 const std::filesystem::path& link);

// Sets, or with nullopt removes, a variable of this process's environment.
void SetEnvironment(const std::string& name, const std::optional<std::string>& value);

// Sets a variable for one scope and puts the old value back afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::optional<std::string>& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Which file a name stands for (device and inode, or volume and file index): equal
// before and after an operation means the file was not replaced.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

// True when the tests run under Wine rather than on Windows itself.
bool RunningUnderWine();

// The error number of a call refused for lack of rights (EACCES / ERROR_ACCESS_DENIED),
// for the fault seam.
int AccessDeniedError();

}  // namespace rivenor::testing
