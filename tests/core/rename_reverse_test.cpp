// Reverse order: temporary names, tildes, and putting targets back when a rename fails.
// Also what a run costs in rename calls.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "rename_test_fixture.h"

namespace rivenor::testing {
namespace {

using Files = std::map<std::string, std::string>;
using platform::FsCall;

class ReverseTest : public RenameTest {
protected:
    // Reverses the selection (or the whole folder when `names` is empty).
    RunStatus Reverse(std::initializer_list<std::u16string> names = {}) {
        RenameOptions options = Options(3);
        options.FileEntries = Selected(names);
        return Run(options);
    }
};

TEST_F(ReverseTest, HandsTheNamesBackInReverseOrder) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::initializer_list<std::u16string> selected;
        Files after;
        std::u16string summary;
    } cases[] = {
        {"whole folder",
         {"a.txt", "b.txt", "c.txt"},
         {},
         {{"a.txt", "c.txt"}, {"b.txt", "b.txt"}, {"c.txt", "a.txt"}},
         u"3件のファイルを変換しました。"},
        {"a tilde name",
         {"a.txt", "b.txt", "~x.txt"},
         {u"a.txt", u"b.txt", u"~x.txt"},
         {{"~x.txt", "a.txt"}, {"b.txt", "b.txt"}, {"a.txt", "~x.txt"}},
         u"3件のファイルを変換しました。"},
        // The temporary names have four tildes here, so ~~~1 is no obstacle.
        {"tilde runs",
         {"~~a", "~b", "~~~1"},
         {u"~~a", u"~b"},
         {{"~b", "~~a"}, {"~~a", "~b"}, {"~~~1", "~~~1"}},
         u"2件のファイルを変換しました。"},
        {"a single target",
         {"a.txt", "b.txt"},
         {u"a.txt"},
         {{"a.txt", "a.txt"}, {"b.txt", "b.txt"}},
         u"1件のファイルを変換しました。"},
        {"extensions go with the names",
         {"a.txt", "b.jpg"},
         {u"a.txt", u"b.jpg"},
         {{"b.jpg", "a.txt"}, {"a.txt", "b.jpg"}},
         u"2件のファイルを変換しました。"},
        {"names are given back whole",
         {" a.txt", "b.txt"},
         {},
         {{"b.txt", " a.txt"}, {" a.txt", "b.txt"}},
         u"2件のファイルを変換しました。"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        folder.Create(c.files);
        RenameOptions options = Options(3);
        options.Folder = folder.Folder();
        options.FileEntries = Selected(c.selected);
        host = {};
        EXPECT_EQ(Run(options), RunStatus::Done) << c.what;
        EXPECT_EQ(folder.Snapshot(), c.after) << c.what;
        EXPECT_EQ(host.LastMessage(), Info(c.summary)) << c.what;
    }
}

TEST_F(ReverseTest, NamesThatAreNotUtf8AreHandedOverWhole) {
    if (!NamesAreBytes()) GTEST_SKIP() << "file names are UTF-16 here";
    dir.Create({"\xff.txt", "a.txt", "caf\xe9"});
    EXPECT_EQ(Reverse(), RunStatus::Done);
    EXPECT_EQ(dir.Snapshot(),
              (Files{{"\xff.txt", "a.txt"}, {"a.txt", "\xff.txt"}, {"caf\xe9", "caf\xe9"}}));
}

TEST_F(ReverseTest, TargetsLeftUnderTemporaryNamesGoBackToTheirOwn) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::string failingFrom;  // the one rename that fails, by its source name
        Files after;
        std::u16string summary;
    } cases[] = {
        {"parking stops at the second",
         {"a", "b", "c"},
         "b",
         {{"a", "a"}, {"b", "b"}, {"c", "c"}},
         u"3件のファイルが該当しましたが、\r\n変換することが出来ませんでした。"},
        {"parking stops at the last",
         {"a", "b", "c", "d"},
         "d",
         {{"a", "a"}, {"b", "c"}, {"c", "b"}, {"d", "d"}},
         u"2件のファイルを変換しましたが、\r\n2件のファイルを変換出来ませんでした。"},
        {"the middle one cannot take its final name",
         {"a", "b", "c"},
         "~2",
         {{"a", "c"}, {"b", "b"}, {"c", "a"}},
         u"2件のファイルを変換しましたが、\r\n1件のファイルを変換出来ませんでした。"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        folder.Create(c.files);
        RenameOptions options = Options(3);
        options.Folder = folder.Folder();
        host = {};
        {
            platform::ScopedFaultHook fault(FailCalls(FsCall::Rename, c.failingFrom, 1, EACCES));
            EXPECT_EQ(Run(options), RunStatus::Done) << c.what;
        }
        EXPECT_EQ(folder.Snapshot(), c.after) << c.what;
        EXPECT_EQ(host.LastMessage(), Info(c.summary)) << c.what;
    }
}

TEST_F(ReverseTest, TemporaryNamesAreChosenFreeOfEveryFileInTheFolder) {
    // Files that are no targets bear the names the design would pick first (~1, then ~~1):
    // the parking takes more tildes instead of failing.
    dir.Create({"a.txt", "b.txt", "~1", "~~1", "~~~2"});
    RenameOptions options = Options(3);
    options.ExtensionFilter = u"txt";
    EXPECT_EQ(Run(options), RunStatus::Done);
    EXPECT_EQ(dir.Snapshot(), (Files{{"a.txt", "b.txt"},
                                     {"b.txt", "a.txt"},
                                     {"~1", "~1"},
                                     {"~~1", "~~1"},
                                     {"~~~2", "~~~2"}}));
    EXPECT_EQ(host.LastMessage(), Info(u"2件のファイルを変換しました。"));
}

TEST_F(ReverseTest, AFileLeftUnderItsTemporaryNameIsNamedWithWhereItIs) {
    // b's final rename fails; a has meanwhile taken b's old name, so b keeps its temporary
    // name rather than replace anything, and the user is told where it is.
    dir.Create({"a", "b"});
    {
        platform::ScopedFaultHook fault(FailCalls(FsCall::Rename, "~1", 1, EACCES));
        EXPECT_EQ(Reverse(), RunStatus::Done);
    }
    EXPECT_EQ(dir.Snapshot(), (Files{{"a", "b"}, {"~1", "a"}}));
    EXPECT_EQ(
        host.LastMessage(),
        Warning(u"1件のファイルを変換しましたが、\r\n1件のファイルを変換出来ませんでした。"
                u"\r\n\r\n次のファイルは元の名前に戻せなかったため、一時的な名前で残っています。"
                u"\r\n" +
                dir.Folder() + u"a → " + dir.Folder() +
                u"~1"
                u"\r\n元の名前が空けば、「元に戻す」で戻せます。"));
}

TEST_F(ReverseTest, AFileRecreatedByAnotherProgramMidRunIsNeitherLostNorSilent) {
    // Another program puts a file under b's name while b bears its temporary name: b's
    // file cannot get its own name back, stays as ~2, and both the message and the log
    // say so. Undo can take it back once the name is free.
    dir.Create({"a", "b", "c"});
    RenameOptions options = Options(3);
    options.WriteLog = true;
    bool recreated = false;
    {
        platform::ScopedFaultHook other([&](FsCall call, std::string_view path) {
            if (call == FsCall::Rename && !recreated &&
                path.ends_with(EncodeUtf8Strict(platform::PathSeparatorString()) + "~2")) {
                recreated = true;
                dir.WriteFile("b", "other");
            }
            return 0;
        });
        EXPECT_EQ(Run(options), RunStatus::Done);
    }
    ASSERT_TRUE(recreated);
    Files after = dir.Snapshot();
    const std::string log = after["Rivenor.log"];
    after.erase("Rivenor.log");
    EXPECT_EQ(after, (Files{{"a", "c"}, {"b", "other"}, {"c", "a"}, {"~2", "b"}}));
    const std::string folder = FolderUtf8();
    EXPECT_NE(log.find(InCodePage(
                  "\r\n2件のファイルを変換しましたが、\r\n"
                  "1件のファイルを変換出来ませんでした。\r\n\r\n"
                  "次のファイルは元の名前に戻せなかったため、一時的な名前で残っています。\r\n" +
                  folder + "b → " + folder + "~2\r\n")),
              std::string::npos)
        << log;
    EXPECT_EQ(host.LastMessage().icon, MessageIcon::Warning);
    EXPECT_NE(host.LastMessage().text.find(dir.Folder() + u"b → " + dir.Folder() + u"~2"),
              std::u16string::npos);
}

TEST_F(ReverseTest, EachTargetCostsOneRenameAndTheFolderIsListedOnce) {
    constexpr int kFiles = 3000;
    for (int i = 1; i <= kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%04d.txt", i);
        dir.WriteFile(name, "");
    }
    struct Case {
        std::int16_t rule;
        int renamesPerFile;
        std::string first, last;
    } cases[] = {{2, 1, "n1.txt", "n3000.txt"}, {3, 2, "n1.txt", "n3000.txt"}};
    for (const auto& c : cases) {
        int renames = 0, listings = 0;
        RenameOptions options = Options(c.rule);
        options.TargetText = u"n";
        host = {};
        {
            const std::string folder = dir.path().string();
            platform::ScopedFaultHook count([&](FsCall call, std::string_view path) {
                renames += call == FsCall::Rename;
                // The store of the journals is listed for its size; the renamed folder once.
                listings += call == FsCall::OpenDir && path.starts_with(folder);
                return 0;
            });
            EXPECT_EQ(Run(options), RunStatus::Done);
        }
        EXPECT_EQ(renames, c.renamesPerFile * kFiles) << c.rule;
        EXPECT_EQ(listings, 1) << c.rule;
        const auto names = dir.Names();
        ASSERT_EQ(names.size(), static_cast<std::size_t>(kFiles));
        EXPECT_TRUE(std::binary_search(names.begin(), names.end(), c.first)) << c.rule;
        EXPECT_TRUE(std::binary_search(names.begin(), names.end(), c.last)) << c.rule;
        EXPECT_EQ(host.LastMessage(), Info(u"3000件のファイルを変換しました。")) << c.rule;
    }
}

}  // namespace
}  // namespace rivenor::testing
