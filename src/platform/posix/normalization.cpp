#include <utf8proc.h>

#include <cstdlib>
#include <memory>

#include "common/strings.h"
#include "platform/normalization_system.h"

namespace rivenor::platform {

namespace {

void AppendMapped(std::u16string_view run, utf8proc_option_t options, std::u16string& out) {
    const std::string bytes = EncodeUtf8Escaped(run);
    utf8proc_uint8_t* result = nullptr;
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(bytes.data()),
                     static_cast<utf8proc_ssize_t>(bytes.size()), &result, options);
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(result, &std::free);
    if (length < 0) {
        out.append(run);
        return;
    }
    out.append(DecodeUtf8Escaped(
        std::string_view(reinterpret_cast<const char*>(result), static_cast<std::size_t>(length))));
}

}  // namespace

void AppendNfc(std::u16string_view run, std::u16string& out) {
    AppendMapped(run, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE), out);
}

void AppendFoldedForms(std::u16string_view run, std::u16string& out) {
    AppendMapped(run,
                 static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE |
                                                UTF8PROC_COMPAT | UTF8PROC_CASEFOLD),
                 out);
}

}  // namespace rivenor::platform
