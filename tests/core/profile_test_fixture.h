#pragma once
// A profile file in a temporary folder, read back through the buffer the callers use.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/profile.h"
#include "support/temp_folder.h"

namespace rivenor::platform {

class ProfileTest : public ::testing::Test {
protected:
    std::u16string Path() const { return dir_.Path("p.ini"); }
    void Store(const std::string& content) const { dir_.WriteFile("p.ini", content); }
    std::string Stored() const { return dir_.ReadFile("p.ini"); }

    // The bytes ReadProfileString hands back through a buffer of `size`.
    std::string Read(std::u16string_view section, std::u16string_view key,
                     std::u16string_view fallback = u"<default>", std::size_t size = 256) const {
        std::vector<char> buffer(size, '#');
        const std::uint32_t count = ReadProfileString(section, key, fallback, buffer, Path());
        if (size > 0) {
            EXPECT_EQ(buffer[count], '\0');
        }
        return std::string(buffer.data(), count);
    }

    rivenor::testing::TempFolder dir_;
};

}  // namespace rivenor::platform
