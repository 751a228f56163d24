#include <cstring>
#include <vector>

#include "platform/file_system.h"

// The whole-text forms of ReplaceFileContents, on both platforms: the parts become pieces
// copied where they are written.

namespace rivenor::platform {

FsResult ReplaceFileContents(const std::u16string& path, std::string_view bytes) {
    return ReplaceFileContents(path, std::span<const std::string_view>(&bytes, 1));
}

FsResult ReplaceFileContents(const std::u16string& path, std::span<const std::string_view> parts,
                             unsigned threads) {
    std::vector<std::size_t> sizes;
    sizes.reserve(parts.size());
    for (const std::string_view part : parts) sizes.push_back(part.size());
    return ReplaceFileContents(
        path, sizes,
        [parts](std::size_t piece, char* to) {
            std::memcpy(to, parts[piece].data(), parts[piece].size());
        },
        threads);
}

}  // namespace rivenor::platform
