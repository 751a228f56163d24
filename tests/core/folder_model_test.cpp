// The model of a folder's names: whatever a run does to it, it answers as a plain map
// of the names (compared as the platform compares them) would.

#include "rename/folder_model.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/strings.h"
#include "platform/file_identity.h"

namespace rivenor {
namespace {

std::u16string Name(unsigned n) {
    return u"n" + FormatDecimal(n) + (n % 3 == 0 ? u".TXT" : u".txt");
}

TEST(FolderModel, AnswersAsAMapOfTheNamesWould) {
    std::vector<std::u16string> listed;
    for (unsigned n = 0; n < 300; n += 2) listed.push_back(Name(n));
    FolderModel model(listed);
    std::map<std::u16string, int> expected;
    for (const auto& name : listed) expected[platform::FolderNameKey(name)] = FolderModel::kOther;

    // Enough names to grow the table several times, and to remove and move them around it.
    std::mt19937 random(20240301);
    for (int round = 0; round < 20000; ++round) {
        const std::u16string a = Name(random() % 3000);
        const std::u16string b = Name(random() % 3000);
        const std::u16string keyA = platform::FolderNameKey(a), keyB = platform::FolderNameKey(b);
        switch (random() % 4) {
            case 0:
                model.Set(a, round);
                expected[keyA] = round;
                break;
            case 1:
                model.Remove(a);
                expected.erase(keyA);
                break;
            case 2: {
                model.Move(a, b);
                const auto found = expected.find(keyA);
                const int holder = found == expected.end() ? FolderModel::kOther : found->second;
                if (found != expected.end()) expected.erase(found);
                expected[keyB] = holder;
                break;
            }
            default:
                break;
        }
        const auto found = expected.find(keyB);
        ASSERT_EQ(model.HolderOf(b),
                  found == expected.end() ? std::nullopt : std::optional<int>(found->second))
            << round;
    }
    for (unsigned n = 0; n < 3000; ++n) {
        const auto found = expected.find(platform::FolderNameKey(Name(n)));
        EXPECT_EQ(model.HolderOf(Name(n)),
                  found == expected.end() ? std::nullopt : std::optional<int>(found->second))
            << n;
    }
}

TEST(FolderModel, ListedNamesComeWithTheirHolders) {
    std::vector<std::u16string> names;
    std::vector<int> holders;
    for (unsigned n = 0; n < 5000; ++n) {
        names.push_back(Name(n));
        holders.push_back(n % 7 == 0 ? static_cast<int>(n) : FolderModel::kOther);
    }
    names.push_back(Name(14));  // listed twice: the holder given last counts
    holders.push_back(99);
    const FolderModel model(names, holders);
    for (unsigned n = 0; n < 5000; ++n) {
        const int expected = n == 14 ? 99 : n % 7 == 0 ? static_cast<int>(n) : FolderModel::kOther;
        EXPECT_EQ(model.HolderOf(Name(n)), expected) << n;
    }
    EXPECT_EQ(model.HolderOf(Name(5000)), std::nullopt);
}

TEST(FolderModel, AnUnlistedFolderKnowsOnlyWhatWasAdded) {
    FolderModel model({});
    EXPECT_EQ(model.HolderOf(u"a"), std::nullopt);
    model.Move(u"a", u"b");  // a name it never knew belongs to another entry
    EXPECT_EQ(model.HolderOf(u"b"), FolderModel::kOther);
    EXPECT_EQ(model.HolderOf(u"a"), std::nullopt);
    model.Set(u"", 3);  // even the empty name is a key like any other
    EXPECT_EQ(model.HolderOf(u""), 3);
    EXPECT_EQ(model.HolderOf(u"b"), FolderModel::kOther);
}

}  // namespace
}  // namespace rivenor
