#pragma once
// The size of the rename preview and the widths of its name columns, kept in the settings
// file (section "Preview") from one opening to the next, also across runs of the program.

#include <cstdint>
#include <string>

#include "platform/fs_result.h"

namespace rivenor {

// In the window system's device-independent pixels; 0 where nothing is kept, and the
// window then takes its own default.
struct PreviewLayout {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t OldNameWidth = 0;  // column 現在の名前
    std::int32_t NewNameWidth = 0;  // column 新しい名前

    bool operator==(const PreviewLayout&) const = default;
};

// A value outside 1..32767 reads as 0.
PreviewLayout LoadPreviewLayout(const std::u16string& path);

// Writes the values that differ from `atLoad`; none differs: nothing is written.
platform::FsResult SavePreviewLayout(const std::u16string& path, const PreviewLayout& atLoad,
                                     const PreviewLayout& current);

}  // namespace rivenor
