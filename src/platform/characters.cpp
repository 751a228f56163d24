#include "platform/characters.h"

#include "platform/characters_system.h"

namespace rivenor::platform {

namespace {

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Below U+0300 nothing extends the character before it, and only CR LF joins; most
// names are such and need no call to the system.
bool EachUnitIsACharacter(std::u16string_view text) {
    for (const char16_t c : text) {
        if (c >= 0x300 || c == u'\r') return false;
    }
    return true;
}

// The ends of the code points of `run`, a surrogate pair counting one.
void AppendCodePointEnds(std::u16string_view run, std::size_t offset,
                         std::vector<std::size_t>& out) {
    for (std::size_t i = 0; i < run.size();) {
        i += IsHigh(run[i]) && i + 1 < run.size() && IsLow(run[i + 1]) ? 2 : 1;
        out.push_back(offset + i);
    }
}

}  // namespace

void CharacterBoundaries(std::u16string_view text, std::vector<std::size_t>& out) {
    out.clear();
    out.push_back(0);
    if (EachUnitIsACharacter(text)) {
        for (std::size_t i = 1; i <= text.size(); ++i) out.push_back(i);
        return;
    }
    // The system sees the valid runs between unpaired surrogates, each on its own; an
    // unpaired surrogate stands alone, as nothing joins a byte that is no character.
    std::size_t start = 0;
    const auto flush = [&](std::size_t end) {
        if (end <= start) return;
        const std::u16string_view run = text.substr(start, end - start);
        if (!AppendSystemCharacterEnds(run, start, out)) AppendCodePointEnds(run, start, out);
    };
    for (std::size_t i = 0; i < text.size();) {
        const char16_t c = text[i];
        if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
            i += 2;
        } else if (IsHigh(c) || IsLow(c)) {
            flush(i);
            out.push_back(++i);
            start = i;
        } else {
            ++i;
        }
    }
    flush(text.size());
}

bool KnowsWholeCharacters() { return SystemKnowsWholeCharacters(); }

}  // namespace rivenor::platform
