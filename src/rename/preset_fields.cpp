/*
 * Converts rename options to a list of key and text pairs and back. One table of fields drives
 * both directions: an entry pairs a key with a function that writes the option as text and one
 * that reads it. Reading starts from default options, and the number, choice and flag fields
 * ignore text they cannot accept, so a damaged value leaves its default in place.
 */
#include "rename/preset_fields.h"

#include <functional>

#include "common/strings.h"

namespace rivenor {

namespace {

struct Field {
    std::u16string_view key;
    std::function<std::u16string(const RenameOptions&)> write;
    std::function<void(RenameOptions&, std::u16string_view)> read;
};

// A number field of `options` that takes the values 0 to `most`.
template <typename Enum>
Field Choice(std::u16string_view key, Enum RenameOptions::*member, int most) {
    // The enumerator's number is what gets written, so renumbering an enum changes what existing
    // presets mean.
    return {key,
            [member](const RenameOptions& o) { return FormatDecimal(static_cast<int>(o.*member)); },
            [member, most](RenameOptions& o, std::u16string_view text) {
                // One digit is accepted, so `most` must not exceed 9. With `most` 1, 1 is taken
                // and 2 is ignored. The test against 0 is needed because a smaller character gives
                // a negative difference, which would pass the last test.
                if (text.size() != 1 || text[0] < u'0' || text[0] - u'0' > most) return;
                o.*member = static_cast<Enum>(text[0] - u'0');
            }};
}

// Takes whatever text is stored, including an empty one, which replaces the default.
Field Text(std::u16string_view key, std::u16string RenameOptions::*member) {
    return {key, [member](const RenameOptions& o) { return o.*member; },
            [member](RenameOptions& o, std::u16string_view text) { o.*member = text; }};
}

Field Flag(std::u16string_view key, bool RenameOptions::*member) {
    return {key,
            [member](const RenameOptions& o) { return std::u16string(o.*member ? u"1" : u"0"); },
            [member](RenameOptions& o, std::u16string_view text) {
                if (text == u"1" || text == u"0") o.*member = text == u"1";
            }};
}

// A whole number field of `options` from `least` to `most`.
Field Number(std::u16string_view key, std::int32_t RenameOptions::*member, std::int32_t least,
             std::int32_t most) {
    return {key, [member](const RenameOptions& o) { return FormatDecimal(o.*member); },
            [member, least, most](RenameOptions& o, std::u16string_view text) {
                // Ten digits hold the largest std::int32_t, and even 9999999999 fits the 64-bit
                // `value`, so the sum cannot overflow before the range test. A sign or a space is
                // refused, and a number out of range is dropped, not clamped: 0 for NumberStep
                // keeps the default.
                if (text.empty() || text.size() > 10) return;
                std::int64_t value = 0;
                for (const char16_t c : text) {
                    if (c < u'0' || c > u'9') return;
                    value = value * 10 + (c - u'0');
                }
                if (value >= least && value <= most) o.*member = static_cast<std::int32_t>(value);
            }};
}

// Built at the first call and shared afterwards. Its order is the order in which PresetFieldsOf
// writes, and an option without an entry is neither written nor read.
const std::vector<Field>& Fields() {
    static const std::vector<Field> fields = {
        Choice(u"Rule", &RenameOptions::Rule, kRuleCount - 1),
        Choice(u"ExtensionScope", &RenameOptions::ExtensionScope, 1),
        Choice(u"AddPosition", &RenameOptions::AddPosition, 1),
        Text(u"TargetText", &RenameOptions::TargetText),
        Text(u"ReplacementText", &RenameOptions::ReplacementText),
        Text(u"DigitsText", &RenameOptions::DigitsText),
        Text(u"DeleteText", &RenameOptions::DeleteText),
        Text(u"ExtensionFilter", &RenameOptions::ExtensionFilter),
        Choice(u"DeleteBy", &RenameOptions::DeleteBy, 1),
        Choice(u"DeleteSide", &RenameOptions::DeleteSide, 1),
        Flag(u"IncludeDelimiter", &RenameOptions::IncludeDelimiter),
        Choice(u"SortOrder", &RenameOptions::SortOrder, static_cast<int>(TargetOrder::Manual)),
        Number(u"StartNumber", &RenameOptions::StartNumber, 0, kLargestStartNumber),
        Number(u"NumberStep", &RenameOptions::NumberStep, 1, kLargestNumberStep),
        Flag(u"FreeNamesFirst", &RenameOptions::FreeNamesFirst),
        Flag(u"UseRegex", &RenameOptions::UseRegex),
        Flag(u"IgnoreCharForms", &RenameOptions::IgnoreCharForms),
    };
    return fields;
}

}  // namespace

PresetFields PresetFieldsOf(const RenameOptions& options) {
    PresetFields out;
    for (const Field& field : Fields()) out.emplace_back(field.key, field.write(options));
    return out;
}

// Looks up each known key in the list, so the order of the pairs does not matter, unknown keys are
// passed over, and a missing key keeps the default.
RenameOptions OptionsOfPreset(const PresetFields& fields) {
    RenameOptions options;
    for (const Field& field : Fields()) {
        for (const auto& [key, value] : fields) {
            if (key != field.key) continue;
            field.read(options, value);
            // The first pair with a key counts, even if its value is refused: StartNumber as x and
            // then as 5 leaves the default.
            break;
        }
    }
    return options;
}

}  // namespace rivenor
