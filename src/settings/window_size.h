#pragma once
// The size the user gave the main window, kept from one run to the next in section
// "MainForm" next to the other settings. Kept in twips, so that the window has the same
// size on a screen of another resolution.

#include <cstdint>
#include <string>

#include "platform/fs_result.h"

namespace rivenor {

struct MainWindowSize {
    std::int32_t Width = 0;  // twips of the window's client area; 0: none saved
    std::int32_t Height = 0;

    bool Saved() const { return Width > 0 && Height > 0; }
    bool operator==(const MainWindowSize&) const = default;
};

// The saved size; none when the file, a key or a sound value is missing.
MainWindowSize LoadMainWindowSize(const std::u16string& path);

// Writes `current` when it differs from `atLoad`; nothing otherwise, so a run that
// leaves the size as it was leaves the file as it was.
platform::FsResult SaveMainWindowSize(const std::u16string& path, const MainWindowSize& atLoad,
                                      const MainWindowSize& current);

}  // namespace rivenor
