/*
 * Converts presets to lines of a settings file and reads them back. Loading goes to the file
 * itself, while RenamePresetLines only builds the lines and leaves writing to its caller. Encoded
 * and Decoded carry arbitrary text through one-line values in the system code page. Decoded strips
 * no quotes, so the text must reach it without the pair that Encoded adds.
 */
#include "settings/rename_presets.h"

#include <algorithm>
#include <array>

#include "common/code_page.h"
#include "common/strings.h"
#include "platform/profile.h"

namespace rivenor {

namespace {

constexpr std::u16string_view kListSection = u"RenamePresets";
constexpr std::u16string_view kCountKey = u"Count";
constexpr std::u16string_view kFieldsKey = u"Fields";
// More than anyone keeps; a count beyond it is no count this program wrote.
constexpr std::int32_t kMostPresets = 1000;
// A field may hold a whole text box's text.
constexpr std::size_t kReadBufferSize = 65536;

// Indices count from 0 in the code and from 1 in the file: index 0 is Name1 and section
// RenamePreset1.
std::u16string NameKey(std::size_t i) { return u"Name" + FormatDecimal(static_cast<int>(i + 1)); }
std::u16string PresetSection(std::size_t i) {
    return u"RenamePreset" + FormatDecimal(static_cast<int>(i + 1));
}

constexpr char16_t kHex[] = u"0123456789ABCDEF";

std::u16string Encoded(std::u16string_view text) {
    std::u16string out = u"\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A surrogate pair fits or not as one character.
        const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() &&
                          text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        const std::u16string_view character = text.substr(i, pair ? 2 : 1);
        if (c == u'\\') {
            out += u"\\\\";
        } else if (c < 0x20 || !FitsSystemCodePage(character)) {
            // Line breaks too: a value is one line.
            for (const char16_t unit : character) {
                out += u"\\u";
                // Four digits, highest first: the unit 0x3042 gives 3, 0, 4, 2. A pair that does
                // not fit becomes two such escapes.
                for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
            }
            // The loop steps over one unit itself; this adds the second half of a pair.
            i += character.size() - 1;
        } else {
            out += character;
            i += character.size() - 1;
        }
    }
    out += u'"';
    return out;
}

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

// A backslash that begins neither kind of escape stays in the text as it is, so malformed input
// loses nothing.
std::u16string Decoded(std::u16string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'\\') {
            out += u'\\';
            ++i;
            continue;
        }
        // The bound ensures that all four digits after the u can be read.
        if (text[i] == u'\\' && i + 5 < text.size() && text[i + 1] == u'u') {
            int value = 0;
            bool hex = true;
            for (std::size_t k = 2; k < 6; ++k) {
                const int digit = HexValue(text[i + k]);
                hex = hex && digit >= 0;
                value = value * 16 + std::max(digit, 0);
            }
            if (hex) {
                out += static_cast<char16_t>(value);
                i += 5;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The bytes are converted from the code page first, and only then are escapes resolved. A missing
// key gives an empty text.
std::u16string ReadValue(std::u16string_view section, std::u16string_view key,
                         const std::u16string& path) {
    std::vector<char> buffer(kReadBufferSize);
    const std::uint32_t count = platform::ReadProfileString(section, key, u"", buffer, path);
    return Decoded(FromSystemCodePage(std::string_view(buffer.data(), count)));
}

std::vector<std::u16string> SplitAtCommas(std::u16string_view text) {
    std::vector<std::u16string> parts;
    std::size_t start = 0;
    // With no comma left, the part runs to the end and `start` passes the size, ending the loop.
    // "A, ,B" gives A and B, since blank parts are dropped.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(u',', start), text.size());
        std::u16string part = TrimSpaces(text.substr(start, comma - start));
        if (!part.empty()) parts.push_back(std::move(part));
        start = comma + 1;
    }
    return parts;
}

// A null `preset` empties the name and the key list of slot `i`. Its old field keys get no lines,
// but nothing in Fields leads to them any more.
void AppendPreset(std::vector<PresetLine>& lines, std::size_t i, const RenamePreset* preset) {
    const std::u16string section = PresetSection(i);
    lines.push_back({std::u16string(kListSection), NameKey(i),
                     preset != nullptr ? Encoded(preset->Name) : std::u16string()});
    std::u16string keys;
    if (preset != nullptr) {
        for (const auto& [key, value] : preset->Fields) {
            if (!keys.empty()) keys += u',';
            // Keys are joined unencoded, so one with a comma or with blanks at its ends would not
            // come back the same.
            keys += key;
        }
    }
    lines.push_back({section, std::u16string(kFieldsKey), keys});
    if (preset == nullptr) return;
    for (const auto& [key, value] : preset->Fields) lines.push_back({section, key, Encoded(value)});
}

}  // namespace

RenamePresets LoadRenamePresets(const std::u16string& path) {
    RenamePresets presets;
    const std::int32_t count = platform::ReadProfileInt(kListSection, kCountKey, 0, path);
    // A count out of range loads nothing at all, not the first presets up to the limit.
    if (count <= 0 || count > kMostPresets) return presets;
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        RenamePreset preset;
        preset.Name = ReadValue(kListSection, NameKey(i), path);
        // A name taken already: the first keeps it, as the drop-down would show one only.
        if (preset.Name.empty() || FindPreset(presets, preset.Name) != nullptr) continue;
        // The section follows the position in the file, not the number loaded: if Name2 is
        // skipped, Name3 still reads RenamePreset3.
        const std::u16string section = PresetSection(i);
        for (std::u16string& key : SplitAtCommas(ReadValue(section, kFieldsKey, path))) {
            // The value has to be read before `key` is moved into the field.
            std::u16string value = ReadValue(section, key, path);
            preset.Fields.emplace_back(std::move(key), std::move(value));
        }
        presets.push_back(std::move(preset));
    }
    return presets;
}

std::vector<PresetLine> RenamePresetLines(const RenamePresets& before, const RenamePresets& current,
                                          bool everyKey) {
    std::vector<PresetLine> lines;
    if (!everyKey && before == current) return lines;
    lines.push_back({std::u16string(kListSection), std::u16string(kCountKey),
                     FormatDecimal(static_cast<int>(current.size()))});
    for (std::size_t i = 0; i < current.size(); ++i) AppendPreset(lines, i, &current[i]);
    // Going from five presets to three, this empties slots 4 and 5.
    for (std::size_t i = current.size(); i < before.size(); ++i) AppendPreset(lines, i, nullptr);
    return lines;
}

// The pointer leads into `presets` and holds only until that vector changes or goes away.
const RenamePreset* FindPreset(const RenamePresets& presets, std::u16string_view name) {
    const auto found = std::find_if(presets.begin(), presets.end(),
                                    [name](const RenamePreset& p) { return p.Name == name; });
    return found != presets.end() ? &*found : nullptr;
}

}  // namespace rivenor
