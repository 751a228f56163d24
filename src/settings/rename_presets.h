#pragma once
// Saved inputs of the rename page under names the user gives, kept in the settings file in
// sections of their own, so that the design's keys stay as they are and a program that
// knows no presets ignores them:
//   [RenamePresets]   Count=N, Name1..NameN
//   [RenamePresetK]   Fields=Key1,Key2,...  and each of those keys
// Every text is written in double quotes, so blanks at its ends survive, with "\" as
// "\\" and a character the code page cannot hold as "\uXXXX". What the fields mean is the
// rename engine's (rename/preset_fields.h); here they are keys and texts.

#include <string>
#include <utility>
#include <vector>

namespace rivenor {

using PresetFields = std::vector<std::pair<std::u16string, std::u16string>>;

struct RenamePreset {
    std::u16string Name;
    PresetFields Fields;
    bool operator==(const RenamePreset&) const = default;
};
using RenamePresets = std::vector<RenamePreset>;

// The presets in the file, in its order; none when it has no such sections.
RenamePresets LoadRenamePresets(const std::u16string& path);

struct PresetLine {
    std::u16string Section;
    std::u16string Key;
    std::u16string Value;
};

// The lines that make the file hold `current` instead of `before`: nothing when both are
// the same (unless `everyKey`), else every preset in full. The names and fields beyond the
// new count, left from `before`, are emptied.
std::vector<PresetLine> RenamePresetLines(const RenamePresets& before, const RenamePresets& current,
                                          bool everyKey);

// The preset named `name` exactly; nullptr when none is.
const RenamePreset* FindPreset(const RenamePresets& presets, std::u16string_view name);

}  // namespace rivenor
