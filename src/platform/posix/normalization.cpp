#include <utf8proc.h>

#include <cstdlib>
#include <memory>

#include "common/strings.h"
#include "platform/normalization_system.h"

namespace rivenor::platform {

void AppendNfc(std::u16string_view run, std::u16string& out) {
    const std::string bytes = EncodeUtf8Escaped(run);
    utf8proc_uint8_t* result = nullptr;
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(bytes.data()),
                     static_cast<utf8proc_ssize_t>(bytes.size()), &result,
                     static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(result, &std::free);
    if (length < 0) {
        out.append(run);
        return;
    }
    out.append(DecodeUtf8Escaped(
        std::string_view(reinterpret_cast<const char*>(result), static_cast<std::size_t>(length))));
}

}  // namespace rivenor::platform
