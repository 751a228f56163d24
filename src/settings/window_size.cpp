/*
 * Reads and writes the main window's size as a pair of keys in section "MainForm". A width or
 * height outside the accepted range reads as 0, and the pair counts only when both are positive,
 * on loading as on saving.
 */
#include "settings/window_size.h"

#include <array>

#include "common/strings.h"
#include "platform/profile.h"
#include "platform/settings_location.h"

namespace rivenor {

namespace {

constexpr std::u16string_view kSection = u"MainForm";
constexpr std::u16string_view kWidthKey = u"Width";
constexpr std::u16string_view kHeightKey = u"Height";
// Larger than any screen; a value beyond it was not written by this program.
constexpr std::int32_t kLargest = 1440 * 1000;

std::int32_t ReadLength(std::u16string_view key, const std::u16string& path) {
    const std::int32_t value = platform::ReadProfileInt(kSection, key, 0, path);
    return value > 0 && value <= kLargest ? value : 0;
}

}  // namespace

MainWindowSize LoadMainWindowSize(const std::u16string& path) {
    MainWindowSize size{ReadLength(kWidthKey, path), ReadLength(kHeightKey, path)};
    // A single valid length is dropped: 9000 by 0 becomes 0 by 0.
    return size.Saved() ? size : MainWindowSize{};
}

platform::FsResult SaveMainWindowSize(const std::u16string& path, const MainWindowSize& atLoad,
                                      const MainWindowSize& current) {
    // A current size without both lengths is never written, so it cannot overwrite a good one in
    // the file.
    if (current == atLoad || !current.Saved()) return platform::FsResult::Success();
    const std::u16string width = FormatDecimal(current.Width);
    const std::u16string height = FormatDecimal(current.Height);
    const std::array<platform::ProfileEntry, 2> entries{{{kWidthKey, width}, {kHeightKey, height}}};
    if (const platform::FsResult prepared = platform::PrepareSettingsFolder(path); !prepared) {
        return prepared;
    }
    // Both keys go in one call, after the folder has been prepared.
    return platform::WriteProfileEntries(kSection, entries, path);
}

}  // namespace rivenor
