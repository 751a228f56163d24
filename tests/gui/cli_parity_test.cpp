// The window and rivenor-cli on the same folder: each rule set in the window's controls and
// given as the command's options renames the same files to the same names.

#include <sys/wait.h>

#include <QPushButton>
#include <cstdlib>
#include <functional>

#include "gui/form1_fixture.h"
#include "platform/user_data.h"

namespace rivenor::testing {
namespace {

// Runs one rule twice on equal sets of files, in work/ through the window and in cli/ through the
// command, and expects the same folder from both. Each row of the table pairs the clicks that set
// a rule with the options that should mean the same. Every file holds its original name, so
// comparing contents shows which file got which name and not merely that the names agree. The
// folders are thrown away after each case, so the cases do not feed one another.
class CliParityTest : public Form1Test {
protected:
    void SetUp() override {
        Form1Test::SetUp();
        temp.Create({"data/"});
        dataBefore_ = platform::UserDataFolder();
        platform::OverrideUserDataFolderForTesting(temp.Folder() + u"data/");
    }
    void TearDown() override {
        platform::OverrideUserDataFolderForTesting(dataBefore_);
        Form1Test::TearDown();
    }

    // The command on `folder`, its journal kept apart from the user's.
    int RunCli(const std::vector<std::string>& args, const std::string& folder) const {
        // The variable is set for this one command and not for the test process. Arguments are
        // wrapped in single quotes for the shell, so an argument in the table must not contain one
        // itself.
        std::string command = "XDG_DATA_HOME='" + (temp.path() / "cli-data").string() + "' '" +
                              RIVENOR_CLI_PATH + "'";
        for (const std::string& arg : args) command += " '" + arg + "'";
        command += " -x '" + folder + "' >/dev/null";
        // This is a wait status and not an exit code; the caller takes it apart with WIFEXITED and
        // WEXITSTATUS.
        return std::system(command.c_str());
    }

    std::u16string dataBefore_;
};

TEST_F(CliParityTest, EachRuleRenamesAsTheWindowDoes) {
    using Set = std::function<void()>;
    // To add a case, give the controls and the options for the same rule. The window part runs
    // after the log has been switched off, so a case that wants the log must switch it on itself.
    const struct {
        const char* what;
        std::vector<std::string> files;
        Set window;
        std::vector<std::string> cli;
        int exitCode = 0;                // 1 where some files keep their names, in both
        const char* menuItem = nullptr;  // run from this item's preview, not from Command1
    } cases[] = {
        {"replace",
         {"a_x.txt", "b_x_x.txt", "c.txt"},
         [this] {
             Rule(0)->click();
             TargetText()->setText(QStringLiteral("_x"));
             ReplacementText()->setText(QStringLiteral("_y"));
         },
         {"rename", "--replace", "_x", "--with", "_y"}},
        {"replace in the extension",
         {"a.jpeg", "b.jpeg.txt"},
         [this] {
             // b.jpeg.txt has the text outside its last extension, which tells a rule limited to
             // the extension from one for the whole name.
             Rule(0)->click();
             PartOfName(1)->click();
             TargetText()->setText(QStringLiteral("jpeg"));
             ReplacementText()->setText(QStringLiteral("jpg"));
         },
         {"rename", "--replace", "jpeg", "--with", "jpg", "--extension-only"}},
        {"add at the end",
         {"a.txt", "b"},
         [this] {
             Rule(1)->click();
             Radio("Option4(1)")->click();
             TargetText()->setText(QStringLiteral("_後"));
         },
         {"rename", "--add", "_後", "--end"}},
        {"renumber the files of one extension",
         {"b.txt", "a.txt", "B.txt", "c.md", "img2.txt"},
         [this] {
             // img2.txt already has the form that img with one digit produces, B.txt differs from
             // b.txt in case alone, and c.md lies outside the extension. Files that keep their
             // names make the command exit with 1.
             Rule(2)->click();
             TargetText()->setText(QStringLiteral("img"));
             DigitsText()->setText(QStringLiteral("1"));
             ExtensionText()->setText(QStringLiteral("txt"));
         },
         {"rename", "--number", "img", "--digits", "1", "--ext", "txt"},
         1},
        {"reverse the order",
         {"1.txt", "2.txt", "3.txt", "4.txt"},
         [this] { Rule(3)->click(); },
         {"rename", "--reverse"}},
        {"delete after a delimiter, keeping it",
         {"x_y_z.txt", "plain.txt"},
         [this] {
             // Unticking the delimiter box is the counterpart of --keep-delimiter. plain.txt has
             // no delimiter at all.
             Rule(4)->click();
             DeleteBy(0)->click();
             DeleteSide(1)->click();
             DelimiterText()->setText(QStringLiteral("_"));
             IncludeDelimiter()->setChecked(false);
         },
         {"rename", "--delete-after", "_", "--keep-delimiter"}},
        {"delete the first characters, with the log",
         {"がぎぐ.txt", "ab.txt"},
         [this] {
             // The kana take several bytes each in UTF-8, so counting bytes instead of characters
             // would show here. ab.txt has exactly two characters before its extension.
             Rule(4)->click();
             DeleteBy(1)->click();
             DeleteSide(0)->click();
             DelimiterText()->setText(QStringLiteral("2"));
             WriteLog()->setChecked(true);
         },
         {"rename", "--delete-first", "2", "--log"}},
        {"names made NFC",
         {"\xE3\x82\xAB\xE3\x82\x99\xE3\x82\xA4\xE3\x83\x88\xE3\x82\x99.txt", "memo.txt"},
         [] {},
         {"normalize"},
         0,
         "MNU_Normalize"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // cli/ is made anew for each case; work/ is there from the start and is made again at the
        // end of the loop.
        temp.Create({"cli/"});
        // Each file holds its own name, so that what became of it can be read back.
        for (const std::string& file : c.files) {
            temp.WriteFile("work/" + file, file);
            temp.WriteFile("cli/" + file, file);
        }
        // Opened once the files exist, so that the window finds them when it reads the folder.
        Open();
        WriteLog()->setChecked(false);
        c.window();
        // Normalizing has no rule in the window's controls. It is started from the menu and
        // confirmed in its preview, and the case's own window step is empty.
        if (c.menuItem != nullptr) {
            ASSERT_TRUE(WithPreview(c.menuItem, [](PreviewWindow& preview) {
                preview.findChild<QPushButton*>(QStringLiteral("cmdRun"))->click();
            }));
        } else {
            Find<QPushButton>("Command1")->click();
        }
        QApplication::processEvents();
        // The window is gone before the command runs and before its folder is deleted below.
        form.reset();

        const int status = RunCli(c.cli, (temp.path() / "cli").string());
        // WEXITSTATUS has a meaning only for a process that ended by itself, so this has to hold
        // first.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
        EXPECT_EQ(temp.Names("cli"), temp.Names("work"));
        // Maps from new name to old name, with the folder prefix cut off (five characters for
        // work/, four for cli/) so that the two compare equal. A rename of a_x.txt to a_y.txt
        // appears as a_y.txt holding a_x.txt.
        std::map<std::string, std::string> work, cli;
        for (const auto& [path, content] : temp.Snapshot()) {
            // The log holds the time of its run; its name is compared above.
            if (path.ends_with("rivenor.log")) continue;
            if (path.starts_with("work/")) work[path.substr(5)] = content;
            if (path.starts_with("cli/")) cli[path.substr(4)] = content;
        }
        EXPECT_EQ(cli, work);
        // The window did rename: the same result is not the folder as it was.
        std::map<std::string, std::string> before;
        for (const std::string& file : c.files) before[file] = file;
        EXPECT_NE(work, before);
        // Files left over would be taken as input by the next case's rule.
        std::filesystem::remove_all(temp.path() / "cli");
        std::filesystem::remove_all(temp.path() / "work");
        temp.Create({"work/"});
    }
}

}  // namespace
}  // namespace rivenor::testing
