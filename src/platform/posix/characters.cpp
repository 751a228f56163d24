#include <utf8proc.h>

#include "platform/characters_system.h"

namespace rivenor::platform {

bool AppendSystemCharacterEnds(std::u16string_view run, std::size_t offset,
                               std::vector<std::size_t>& out) {
    utf8proc_int32_t state = 0;
    utf8proc_int32_t previous = -1;
    for (std::size_t i = 0; i < run.size();) {
        const std::size_t at = i;
        char32_t c = run[i++];
        if (c >= 0xD800 && c <= 0xDBFF && i < run.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (run[i++] - 0xDC00);
        }
        const auto current = static_cast<utf8proc_int32_t>(c);
        // Every pair is asked, in order, as the rules for flags and emoji sequences
        // carry their state from pair to pair.
        if (previous >= 0 && utf8proc_grapheme_break_stateful(previous, current, &state)) {
            out.push_back(offset + at);
        }
        previous = current;
    }
    out.push_back(offset + run.size());
    return true;
}

bool SystemKnowsWholeCharacters() { return true; }

}  // namespace rivenor::platform
