#pragma once
// The rename page's inputs as the keys and texts of a preset: one table of fields, so a
// new input of the page is one more line. Reading takes what it knows and leaves the
// rest: a key it does not know (from a newer program) is passed over, a key missing or a
// value out of range keeps the default.

#include <string>
#include <utility>
#include <vector>

#include "rename/rename_options.h"

namespace rivenor {

using PresetFields = std::vector<std::pair<std::u16string, std::u16string>>;

// Rule, ExtensionScope, AddPosition, TargetText, ReplacementText, DigitsText, DeleteText,
// ExtensionFilter, DeleteBy, DeleteSide, IncludeDelimiter, in this order.
PresetFields PresetFieldsOf(const RenameOptions& options);

// The inputs a preset gives, on a record of defaults.
RenameOptions OptionsOfPreset(const PresetFields& fields);

}  // namespace rivenor
