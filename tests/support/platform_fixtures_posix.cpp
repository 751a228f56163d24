/*
 * Carries out the test set-up with plain POSIX calls and std::filesystem, reporting failure
 * through return values rather than exceptions from the link calls. Wine questions have fixed
 * answers here, so the Wine variant of the folder link is the ordinary one.
 */
#include <cerrno>
#include "support/platform_fixtures.h"

#include <sys/stat.h>

#include <cstdlib>

namespace rivenor::testing {

bool MakeHidden(const std::filesystem::path& path) {
    // Nothing is changed on disk: the result only tells whether the entry exists and its name
    // already starts with a dot.
    const std::string name = path.filename().string();
    return !name.empty() && name.front() == '.' && std::filesystem::exists(path);
}

bool MakeSystemEntry(const std::filesystem::path& path) { return mkfifo(path.c_str(), 0600) == 0; }

bool CreationTimeSettable() { return false; }

bool MakeFileLink(const std::filesystem::path& target, const std::filesystem::path& link) {
    std::error_code ec;
    std::filesystem::create_symlink(target, link, ec);
    return !ec;
}

bool MakeFolderLink(const std::filesystem::path& target, const std::filesystem::path& link) {
    std::error_code ec;
    std::filesystem::create_directory_symlink(target, link, ec);
    return !ec;
}

bool MakeFolderLinkEvenUnderWine(const std::filesystem::path& target,
                                 const std::filesystem::path& link) {
    return MakeFolderLink(target, link);
}

void SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        setenv(name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
}

ScopedEnvironment::ScopedEnvironment(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
    // The old value is copied into `old_` before the change, since setenv may invalidate the
    // pointer from getenv. An unset variable leaves `old_` empty, and the destructor then removes
    // the variable again.
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    SetEnvironment(name_, value);
}

ScopedEnvironment::~ScopedEnvironment() { SetEnvironment(name_, old_); }

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
    struct stat status {};
    // lstat does not follow links, so a symbolic link has its own identity, not its target's.
    if (lstat(path.c_str(), &status) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                        static_cast<std::uint64_t>(status.st_ino)};
}

bool RunningUnderWine() { return false; }

int AccessDeniedError() { return EACCES; }

}  // namespace rivenor::testing
