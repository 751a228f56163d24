#pragma once
// The new-name rules: pure functions from a name and the rule inputs to the new name.
// Searches are exact (case-sensitive, no width folding) unless the options ask for a
// regular expression or for any form of the characters; lengths and positions count
// UTF-16 code units.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/char_forms.h"
#include "rename/rename_options.h"

namespace rivenor {

// A name split at its last dot, unless that dot is its first character. `Ext` keeps the
// dot; `Base` + `Ext` is always the whole name.
struct NameParts {
    std::u16string Base;
    std::u16string Ext;
    bool operator==(const NameParts&) const = default;
};
NameParts SplitName(std::u16string_view name);

// Each rule returns the new name, or nothing when the target keeps its name.

// How rule 0 finds its text and rule 4 its delimiter.
enum class FindBy : std::uint8_t {
    Exactly,  // unit for unit
    Pattern,  // a regular expression (pattern_search.h)
    AnyForm,  // after NFKC and case folding (form_search.h); rule 0 only
};
// Rule 0's way of finding, from the options: the pattern when UseRegex, else any form when
// IgnoreCharForms.
FindBy ReplaceFindBy(const RenameOptions& options);

// Rule 0: every occurrence of `find` replaced by `replacement`, in the base or in the
// extension with its dot.
std::optional<std::u16string> ReplacedName(std::u16string_view name, NamePart scope,
                                           std::u16string_view find,
                                           std::u16string_view replacement,
                                           FindBy findBy = FindBy::Exactly);

// Rule 1: `text` in front of the name or after the base.
std::u16string AddedName(std::u16string_view name, AddAt position, std::u16string_view text);

// Rule 2: `prefix` + `number` zero-padded to `digits` + the name's own extension; a number
// wider than `digits` is written whole.
std::u16string NumberedName(std::u16string_view name, std::u16string_view prefix,
                            std::int32_t digits, std::int64_t number);
// Rule 2's number for the target after `convertedCount` renamed ones: StartNumber, then
// NumberStep on for each.
std::int64_t RunningNumber(const RenameOptions& options, std::int32_t convertedCount);

// Rule 4 by delimiter: drops the part of the base before or after the first occurrence
// of `delimiter`, with or without the delimiter itself.
std::optional<std::u16string> DeletedByDelimiter(std::u16string_view name,
                                                 std::u16string_view delimiter, PartSide side,
                                                 bool includeDelimiter,
                                                 FindBy findBy = FindBy::Exactly);

// Rule 4 by count: drops `count` characters as the user sees them (extended grapheme
// clusters, platform::CharacterBoundaries) from the front (Before) or the end (After) of
// the base; a count that would take the whole base leaves the name as it is.
std::optional<std::u16string> DeletedByCount(std::u16string_view name, std::int32_t count,
                                             PartSide side);

// Rule 0 compares exactly. True when `find` is not in the scope's part of `name` but
// would be, were both in NFC: the name differs only in the form of its characters.
bool FoundOnlyWhenNormalized(std::u16string_view name, NamePart scope, std::u16string_view find);

// The conversion of character forms `form` applied to `name`, into `out`. Undecodable
// only for the Shift_JIS repair of a name whose bytes are neither UTF-8 nor Shift_JIS.
platform::ConversionResult ConvertedNameInto(CharForm form, std::u16string_view name,
                                             std::u16string& out);

// The rule of `options` (0, 1, 2, 4, the normalization or a conversion, inputs already normalised)
// applied to `name`.
// Rule 2 numbers from `convertedCount`, the targets renamed so far. Rule 3 needs the whole
// target table and is handled by the rename loop; here it yields nothing.
std::optional<std::u16string> NewNameByRule(const RenameOptions& options, std::u16string_view name,
                                            std::int32_t convertedCount);
// The same into `out`, whose storage is reused from call to call: false when the target
// keeps its name (and `out` holds nothing of use).
bool NewNameInto(const RenameOptions& options, std::u16string_view name,
                 std::int32_t convertedCount, std::u16string& out);

}  // namespace rivenor
