#pragma once
// The new-name rules: pure functions from a name and the rule inputs to the new name.
// Every search and comparison is exact (case-sensitive, no width folding); lengths and
// positions count UTF-16 code units.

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

// Rule 0: every occurrence of `find` replaced by `replacement`, in the base or in the
// extension with its dot.
std::optional<std::u16string> ReplacedName(std::u16string_view name, NamePart scope,
                                           std::u16string_view find,
                                           std::u16string_view replacement);

// Rule 1: `text` in front of the name or after the base.
std::u16string AddedName(std::u16string_view name, AddAt position, std::u16string_view text);

// Rule 2: `prefix` + `number` zero-padded to `digits` + the name's own extension.
std::u16string NumberedName(std::u16string_view name, std::u16string_view prefix,
                            std::int32_t digits, std::int32_t number);

// Rule 4 by delimiter: drops the part of the base before or after the first occurrence
// of `delimiter`, with or without the delimiter itself.
std::optional<std::u16string> DeletedByDelimiter(std::u16string_view name,
                                                 std::u16string_view delimiter, PartSide side,
                                                 bool includeDelimiter);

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
