// The profile text editor: whatever the file holds, reading never crashes, and a value
// that was set reads back the same while every other key keeps its value.

#include <cstdlib>

#include "common/code_page.h"
#include "fuzz_input.h"
#include "platform/profile_text.h"

using namespace rivenor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    static const char16_t* const keys[] = {u"Switch", u"SubFolder", u"Log_Output", u"C_RecentFile1",
                                           u"W_RecentFile4"};
    const char16_t* key = keys[input.Byte() % 5];
    // May pick the same key as the line above; the last comparison is then skipped, since that
    // value has just been replaced.
    const char16_t* other = keys[input.Byte() % 5];
    std::u16string value;
    // Between 0 and 11 digits: a length byte of 12 gives the empty value, which must be stored and
    // read back as well.
    for (std::uint8_t n = input.Byte() % 12; n > 0; --n) {
        value.push_back(static_cast<char16_t>(u'0' + input.Byte() % 10));
    }
    std::string text(input.Rest());

    const auto otherBefore = platform::FindProfileValue(text, u"MainForm", other);
    // Held as a separate copy, because SetProfileValue edits text before the comparison at the
    // end.
    const std::string otherValue = otherBefore ? std::string(*otherBefore) : std::string();
    const bool otherFound = otherBefore.has_value();
    platform::ProfileNumber(otherValue);

    if (!platform::SetProfileValue(text, u"MainForm", key, value)) std::abort();
    const auto after = platform::FindProfileValue(text, u"MainForm", key);
    // The lookup yields text in the system code page, so the value is converted before comparing.
    if (!after || *after != ToSystemCodePage(value)) std::abort();
    if (std::u16string_view(other) != key) {
        const auto otherAfter = platform::FindProfileValue(text, u"MainForm", other);
        // A key that was missing must stay missing, too.
        if (otherAfter.has_value() != otherFound || (otherFound && *otherAfter != otherValue)) {
            std::abort();
        }
    }
    return 0;
}
