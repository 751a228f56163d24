// The list-up input checks: each refusal with its message and focus move, in the order
// of the checks, and the typed forms that pass because the writer resolves them.

#include "listup/list_up_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/strings.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "support/platform_fixtures.h"
#include "support/scripted_host.h"
#include "support/temp_folder.h"

namespace rivenor {
namespace {

using testing::ScriptedHost;
using testing::TempFolder;

// Literals are written with '/'; this turns them into the platform's separator.
std::u16string Native(std::u16string_view text) {
    std::u16string native(text);
    // Where the separator is already '/', the text comes back unchanged.
    std::replace(native.begin(), native.end(), u'/', platform::PathSeparator());
    return native;
}

// Gives each test its own folder with a subfolder to list and a file, "note.txt", that exists but
// is not a folder.
class ListUpChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        // "./" and "../" are taken relative to the program's folder.
        platform::OverrideProgramLocationForTesting(temp.Folder(), u"rivenor");
        temp.Create({"data/A/", "note.txt"});
    }
    // Runs before `temp` is destroyed, so the program's location does not go on naming a folder
    // that has been deleted.
    void TearDown() override { platform::OverrideProgramLocationForTesting(u"", u""); }

    std::u16string Data() const { return temp.Path("data"); }

    TempFolder temp;
};

TEST_F(ListUpChecksTest, EachCheckRefusesWithItsMessageAndFocus) {
    struct Case {
        std::u16string folder, output;
        std::u16string message;
        std::u16string focus;
    };
    // The folder is checked before the output, so cases about the output use a folder that passes.
    // A bare "out.txt" is refused for lacking a folder part, whereas "./out.txt" passes in the
    // next test. Focus goes to Text1 for a bad folder and to Text2 for a bad output.
    const std::vector<Case> cases = {
        {u"", u"", u"フォルダ名を入力して下さい。", u"Text1"},  // the first check wins
        {u"", temp.Path("out.txt"), u"フォルダ名を入力して下さい。", u"Text1"},
        {temp.Path("missing"), temp.Path("out.txt"), u"有効なフォルダ名を入力して下さい。",
         u"Text1"},
        {temp.Path("note.txt"), temp.Path("out.txt"), u"有効なフォルダ名を入力して下さい。",
         u"Text1"},
        {u"%RIVENOR_LISTUP_UNSET%", temp.Path("out.txt"), u"有効なフォルダ名を入力して下さい。",
         u"Text1"},
        {Data(), u"", u"ファイル名を入力して下さい。", u"Text2"},
        {Data(), u"out.txt", u"有効なフォルダの下に指定して下さい。", u"Text2"},
        {Data(), temp.Path("missing/out.txt"), u"有効なフォルダの下に指定して下さい。", u"Text2"},
        // A folder is refused before the overwrite question, with or without its separator.
        {Data(), temp.Path("data/A"),
         u"'" + temp.Path("data/A") + u"'はフォルダです。出力ファイルの名前を指定してください。",
         u"Text2"},
        {Data(), temp.Path("data/A/"),
         u"'" + temp.Path("data/A/") + u"'はフォルダです。出力ファイルの名前を指定してください。",
         u"Text2"},
    };
    // Makes sure the variable is not set while the cases run, whatever the environment of the test
    // run holds; otherwise its case might name a real folder.
    testing::ScopedEnvironment unset("RIVENOR_LISTUP_UNSET", std::nullopt);
    const auto before = temp.Snapshot();
    for (const Case& c : cases) {
        const std::string label = EncodeUtf8Escaped(c.folder + u" | " + c.output);
        // A fresh host for each case, so the counts below cover one check alone.
        ScriptedHost host;
        EXPECT_FALSE(CheckNameListInputs(c.folder, c.output, host)) << label;
        // Must stop the test on failure, because the next check reads messages[0].
        ASSERT_EQ(host.messages.size(), 1u) << label;
        EXPECT_EQ(host.messages[0], (MessageBoxRequest{c.message, MessageButtons::Ok,
                                                       MessageIcon::Error, DefaultButton::First}))
            << label;
        EXPECT_EQ(host.focusMoves, std::vector<std::u16string>{c.focus}) << label;
    }
    // Refused inputs leave the disk as it was: no output file and no missing folder is created.
    EXPECT_EQ(temp.Snapshot(), before);
}

TEST_F(ListUpChecksTest, ExpandedAndRelativePathsPassWithoutAMessage) {
    testing::ScopedEnvironment data("RIVENOR_LISTUP_DATA", EncodeUtf8Escaped(Data()));
    // Covers a plain path, one in quotes, a variable in both fields, and paths relative to the
    // program. The last output climbs out of the temporary folder and comes back in by its name,
    // so it ends up in a folder that exists.
    const std::vector<std::pair<std::u16string, std::u16string>> cases = {
        {Data(), temp.Path("data/out.txt")},
        {u"\"" + Data() + u"\"", temp.Path("data/out.txt")},
        {u"%RIVENOR_LISTUP_DATA%", Native(u"%RIVENOR_LISTUP_DATA%/out.txt")},
        {Native(u"./data"), Native(u"./out.txt")},  // beside the program
        {Native(u"./data/"),
         Native(u"../") + DecodeUtf8Escaped(temp.path().filename().string()) + Native(u"/out.txt")},
    };
    const auto before = temp.Snapshot();
    // Each output names a file that does not exist yet, so no overwrite question is due and the
    // host must stay silent.
    for (const auto& [folder, output] : cases) {
        ScriptedHost host;
        EXPECT_TRUE(CheckNameListInputs(folder, output, host)) << EncodeUtf8Escaped(folder);
        EXPECT_TRUE(host.messages.empty()) << EncodeUtf8Escaped(folder);
        EXPECT_TRUE(host.focusMoves.empty()) << EncodeUtf8Escaped(folder);
    }
    // Passing the checks does not create the output file either; that is left to the writer.
    EXPECT_EQ(temp.Snapshot(), before);
}

}  // namespace
}  // namespace rivenor
