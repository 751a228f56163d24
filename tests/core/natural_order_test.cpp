// The natural order of names: one table for both platforms, so that the POSIX rules are
// checked against the Windows comparison itself when the tests run there.

#include "platform/natural_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_system.h"

#include "common/strings.h"
#include "rename/rename_targets.h"

namespace rivenor::testing {
namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

TEST(NaturalOrder, DigitRunsByValueTheRestIgnoringCase) {
    struct Case {
        std::u16string a, b;
        int order;  // of a against b
    };
    std::vector<Case> cases = {
        {u"img2.jpg", u"img10.jpg", -1},
        {u"img10.jpg", u"img9.jpg", 1},
        {u"img1.jpg", u"img1.jpg", 0},
        {u"a2b10", u"a2b9", 1},
        {u"a10b1", u"a9b20", 1},
        {u"ABC", u"abc", 0},
        {u"Abc2", u"abc10", -1},
        {u"a01", u"a1", 0},  // equal by value: the binary order breaks the tie
        {u"a001b", u"a1c", -1},
        {u"a", u"a1", -1},
        {u"a1", u"ab", -1},  // a number sorts before a letter
        {u"file 2", u"file 10", -1},
        {u"b", u"A", 1},
        {u"", u"a", -1},
        {u"写真2", u"写真10", -1},
    };
    // Beyond the system's comparison: numbers of any length, and full-width digits, which
    // count as characters here.
    if (platform::PathSeparator() == u'/') {
        cases.push_back({u"x123456789012345678901", u"x99999999999999999999", 1});
        cases.push_back({u"写真２", u"写真１０", 1});
    }
    for (const auto& c : cases) {
        EXPECT_EQ(Sign(platform::CompareNaturally(c.a, c.b)), c.order)
            << EncodeUtf8Escaped(c.a) << " / " << EncodeUtf8Escaped(c.b);
        EXPECT_EQ(Sign(platform::CompareNaturally(c.b, c.a)), -c.order)
            << EncodeUtf8Escaped(c.b) << " / " << EncodeUtf8Escaped(c.a);
    }
}

TEST(NaturalOrder, TiesFallBackOnTheBinaryOrderSoTheOrderIsTotal) {
    EXPECT_TRUE(NaturallyBefore(u"ABC", u"abc"));
    EXPECT_FALSE(NaturallyBefore(u"abc", u"ABC"));
    EXPECT_TRUE(NaturallyBefore(u"a01", u"a1"));
    EXPECT_FALSE(NaturallyBefore(u"a1", u"a1"));
}

}  // namespace
}  // namespace rivenor::testing
