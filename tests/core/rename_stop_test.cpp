// A rename run the user stops: it ends between two renames, never with a file parked,
// says what it converted and what it left, and an undo takes back exactly what it did.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "rename/rename_run.h"
#include "rename/rename_undo.h"
#include "rename_test_fixture.h"

namespace rivenor::testing {
namespace {

// Stops from the `stopAt`th stop query on (0: never) and records the captions shown.
class StopAt : public RunControl {
public:
    explicit StopAt(int stopAt) : stopAt_(stopAt) {}
    int queries = 0;
    std::vector<std::u16string> captions;
    std::u16string current = u"Rivenor";

    bool StopRequested() override { return ++queries >= stopAt_ && stopAt_ > 0; }
    std::u16string Caption() const override { return current; }
    void SetCaption(std::u16string_view caption) override {
        current = caption;
        captions.push_back(current);
    }

private:
    int stopAt_;
};

TEST_F(RenameTest, AStoppedRunEndsBetweenRenamesAndSaysWhatItLeft) {
    struct Case {
        const char* what;
        std::int16_t rule;
        int stopAt;  // asked before each batch of renames: 1, 2, 4, ... at a time
        RunStatus status;
        const char16_t* summary;
        int converted;
    };
    const Case cases[] = {
        {"add, before the first rename", 1, 1, RunStatus::Stopped,
         u"変換を中止しました。\r\n10件のファイルは変換していません。", 0},
        {"add, after two batches", 1, 3, RunStatus::Stopped,
         u"3件のファイルを変換した所で中止しました。\r\n7件のファイルは変換していません。", 3},
        {"add, never", 1, 0, RunStatus::Done, u"10件のファイルを変換しました。", 10},
        {"reverse, before any file is parked", 3, 1, RunStatus::Stopped,
         u"変換を中止しました。\r\n10件のファイルは変換していません。", 0},
        // Once a file is parked the run goes on until every name is given back.
        {"reverse, while files are parked", 3, 3, RunStatus::Done,
         u"10件のファイルを変換しました。", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        std::vector<std::string> names;
        for (char letter = 'a'; letter <= 'j'; ++letter) names.push_back(std::string(1, letter));
        folder.Create(names);
        for (const std::string& name : names) folder.WriteFile(name, name);
        const std::map<std::string, std::string> before = folder.Snapshot();
        RenameOptions options = Options(c.rule);
        options.Folder = folder.Folder();
        options.TargetText = u"n";
        host = {};
        StopAt run(c.stopAt);
        EXPECT_EQ(RunRename(options, host, nullptr, StartQuestion::Ask, nullptr, run), c.status);
        EXPECT_EQ(host.LastMessage(),
                  (MessageBoxRequest{c.summary, MessageButtons::Ok, MessageIcon::Information,
                                     DefaultButton::First}));
        // The caption showed the progress and was given back before the summary.
        EXPECT_EQ(run.current, u"Rivenor");
        ASSERT_GE(run.captions.size(), 2u);
        EXPECT_EQ(run.captions.front(), u"変換中・・・ 0／10");

        // Every file under exactly one name: its own, or the one the rule gives it.
        const std::map<std::string, std::string> after = folder.Snapshot();
        ASSERT_EQ(after.size(), before.size());
        std::map<std::string, int> contents;
        int converted = 0;
        for (const auto& [name, content] : after) {
            ++contents[content];
            converted += name != content;
        }
        EXPECT_EQ(contents.size(), before.size());
        EXPECT_EQ(converted, c.converted);

        // The journal holds what was done: the undo takes exactly that back.
        if (c.converted == 0) {
            EXPECT_FALSE(HasUndo(folder.Folder()));
            continue;
        }
        host = {};
        host.answers = {kAnswerYes};
        EXPECT_EQ(UndoLastRun(folder.Folder(), host), RunStatus::Done);
        EXPECT_EQ(host.LastMessage().text,
                  FormatDecimal(c.converted) + u"件の変換を元に戻しました。");
        EXPECT_EQ(folder.Snapshot(), before);
    }
}

// The log of a stopped run keeps its summary as the message shows it.
TEST_F(RenameTest, TheLogOfAStoppedRunSaysItWasStopped) {
    dir.Create({"a", "b", "c", "d"});
    RenameOptions options = Options(1);
    options.TargetText = u"n";
    options.WriteLog = 1;
    StopAt run(2);
    EXPECT_EQ(RunRename(options, host, nullptr, StartQuestion::Ask, nullptr, run),
              RunStatus::Stopped);
    const std::string log = ReadLog();
    // In the system code page, as the log is written.
    EXPECT_NE(log.find(ToSystemCodePage(u"1件のファイルを変換した所で中止しました。\r\n"
                                        u"3件のファイルは変換していません。")),
              std::string::npos)
        << log;
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"Rivenor.log", "b", "c", "d", "na"}));
}

}  // namespace
}  // namespace rivenor::testing
