#include "platform/file_identity.h"

namespace rivenor::platform {

bool FileSystemKeepsNumbers(std::string_view fileSystem) {
    const auto is = [&](std::string_view name) {
        if (fileSystem.size() != name.size()) return false;
        for (std::size_t i = 0; i < name.size(); ++i) {
            const char c = fileSystem[i];
            if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) != name[i]) return false;
        }
        return true;
    };
    // FAT, FAT12, FAT16 and FAT32 on Windows; vfat and msdos as Linux mounts them.
    return !(is("fat") || is("fat12") || is("fat16") || is("fat32") || is("vfat") || is("msdos") ||
             is("exfat") || is("fuse") || is("fuseblk"));
}

}  // namespace rivenor::platform
