#pragma once
// A settings file in a temporary folder, and runs of the program against it.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/process.h"
#include "platform/settings_location.h"
#include "settings/settings.h"
#include "support/temp_folder.h"

namespace rivenor {

class SettingsTest : public ::testing::Test {
protected:
    std::u16string Path() const { return dir_.Path("Rivenor.ini"); }
    void Store(const std::string& content) const { dir_.WriteFile("Rivenor.ini", content); }
    std::string Stored() const { return dir_.ReadFile("Rivenor.ini"); }
    bool Exists() const { return dir_.Exists("Rivenor.ini"); }

    // One run of the program: load at start, the user's changes, save at the end.
    Settings Run(const std::function<void(Settings&)>& change,
                 const std::u16string& path = {}) const {
        const std::u16string file = path.empty() ? Path() : path;
        const Settings atLoad = LoadSettings(file);
        Settings current = atLoad;
        change(current);
        EXPECT_TRUE(SaveSettings(file, atLoad, current).ok());
        return current;
    }

    rivenor::testing::TempFolder dir_;
};

// Restores the program location and the settings path that a test changed.
class SettingsLocationTest : public ::testing::Test {
protected:
    ~SettingsLocationTest() override {
        platform::OverrideProgramLocationForTesting({}, {});
        platform::OverrideSettingsFilePathForTesting({});
    }
    std::u16string In(const std::string& relative) const { return dir_.Path(relative); }

    rivenor::testing::TempFolder dir_;
};

}  // namespace rivenor
