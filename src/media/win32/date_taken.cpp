// No metadata library is built for Windows yet: dates taken are not offered there.

#include "media/date_taken.h"

namespace rivenor::media {

bool CanReadDateTaken() { return false; }

std::optional<platform::FileTime> ReadDateTaken(const std::u16string& path) {
    (void)path;
    return std::nullopt;
}

}  // namespace rivenor::media
