// The rename run end to end: input checks, questions, focus moves, summaries, collisions.

#include "rename/rename_run.h"

#include <gtest/gtest.h>

#include <functional>

#include "rename_test_fixture.h"
#include "support/platform_fixtures.h"

namespace rivenor::testing {
namespace {

using Files = std::map<std::string, std::string>;

// Compared as a whole, so the CR LF and the row of ideographic spaces that indents the second line
// are part of the expectation. The eleven characters listed are the ones the loop below feeds in
// one by one.
constexpr char16_t kForbiddenMessage[] =
    u"ファイル名には次の文字は使えません。\r\n"
    u"　　　　　　　 \\ / : , ; * ? \" < > |";

// Each text holds its character twice, for example "ab:c:", yet exactly one message may appear:
// the check reports the text, not each occurrence.
TEST(CheckFileNameChars, RefusesElevenCharactersWithOneMessage) {
    for (const char16_t c : std::u16string_view(u"\\/:,;*?\"<>|")) {
        ScriptedHost host;
        const std::u16string text = u"ab" + std::u16string(1, c) + u"c" + std::u16string(1, c);
        EXPECT_EQ(CheckFileNameChars(text, host), RunStatus::Stopped) << static_cast<char>(c);
        // An ASSERT, because the next line would index an empty vector if no message had been
        // shown.
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0], Error(kForbiddenMessage));
    }
    // The full-width colon and question mark are different characters from the forbidden ones and
    // pass. Empty text passes as well; whether a field may be empty is decided per rule, with a
    // message of its own.
    for (const std::u16string_view text : {u"", u"abc.txt", u"全角：？", u"a b"}) {
        ScriptedHost host;
        EXPECT_EQ(CheckFileNameChars(text, host), RunStatus::Done);
        EXPECT_TRUE(host.messages.empty());
    }
}

// The run changes the caller's options, so the trimmed filter must be there even when a later
// check stops it. Here the empty search text causes the stop, after " txt " has already become
// "txt".
TEST_F(RenameTest, ExtensionFilterIsTrimmedAndWrittenBackEvenWhenRefused) {
    dir.Create({"a.txt"});
    RenameOptions options = Options(0);
    options.ExtensionFilter = u" txt ";
    options.TargetText = u"";  // refused later
    EXPECT_EQ(Run(options), RunStatus::Stopped);
    EXPECT_EQ(options.ExtensionFilter, u"txt");

    // A fresh host drops the message of the first run, so the exact comparisons below see only the
    // second.
    host = {};
    // Trimming comes before the character check: the refused filter is written back without its
    // space, and the focus goes to the filter's own field.
    options.ExtensionFilter = u" t?t";
    options.TargetText = u"a";
    EXPECT_EQ(Run(options), RunStatus::Stopped);
    EXPECT_EQ(options.ExtensionFilter, u"t?t");
    EXPECT_EQ(host.messages, (std::vector{Error(kForbiddenMessage)}));
    EXPECT_EQ(host.focusMoves, (std::vector<std::u16string>{u"Text5"}));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.txt"}));
}

// One refused input: `set` adjusts a default set of options, and the other members say what the
// user must see. NamesThatWouldLeaveTheFolderFail reuses the type, with `message` holding the name
// to select and `focus` left empty.
struct RefusalCase {
    const char* what;
    std::function<void(RenameOptions&)> set;
    std::u16string message;
    std::u16string focus;
};

// Comparing the complete message list also proves that no question came before the refusal. The
// focus must land on the field at fault, which is why the replacement text expects Text2 while the
// search text expects Text1.
TEST_F(RenameTest, RefusedInputsShowTheirMessageAndMoveTheFocus) {
    const RefusalCase cases[] = {
        {"count 0",
         [](auto& o) {
             o.Rule = RenameRule::DeletePart, o.DeleteBy = DeleteMeasure::Count,
             o.DeleteText = u"0";
         },
         u"文字数を入力してください。", u"Text4"},
        {"count empty",
         [](auto& o) {
             o.Rule = RenameRule::DeletePart, o.DeleteBy = DeleteMeasure::Count, o.DeleteText = u"";
         },
         u"文字数を入力してください。", u"Text4"},
        {"count not a number",
         [](auto& o) {
             // Text that is no number gets the same message as 0 and as an empty field, so the
             // user sees one rule for every unusable count.
             o.Rule = RenameRule::DeletePart, o.DeleteBy = DeleteMeasure::Count,
             o.DeleteText = u"x";
         },
         u"文字数を入力してください。", u"Text4"},
        {"delimiter empty",
         [](auto& o) {
             // The same empty field as in the count case, but a different message, because
             // DeleteBy changes what the field means.
             o.Rule = RenameRule::DeletePart, o.DeleteBy = DeleteMeasure::Delimiter,
             o.DeleteText = u"";
         },
         u"区切文字列を入力してください。", u"Text4"},
        {"find empty", [](auto& o) { o.Rule = RenameRule::Replace, o.TargetText = u""; },
         u"対象文字列を入力してください。", u"Text1"},
        {"add empty", [](auto& o) { o.Rule = RenameRule::Add, o.TargetText = u""; },
         u"追加文字列を入力してください。", u"Text1"},
        {"add in front, space", [](auto& o) { o.Rule = RenameRule::Add, o.TargetText = u" x"; },
         u"先頭にスペースを入れることは出来ません。", u"Text1"},
        {"add in front, ideographic space",
         [](auto& o) { o.Rule = RenameRule::Add, o.TargetText = u"\u3000x"; },
         u"先頭にスペースを入れることは出来ません。", u"Text1"},
        {"renumber, space", [](auto& o) { o.Rule = RenameRule::Renumber, o.TargetText = u" img"; },
         u"先頭にスペースを入れることは出来ません。", u"Text1"},
        {"find, forbidden", [](auto& o) { o.Rule = RenameRule::Replace, o.TargetText = u"a:b"; },
         kForbiddenMessage, u"Text1"},
        {"replacement, forbidden",
         [](auto& o) {
             // The search text has to be valid here, otherwise its own refusal would come first
             // and the replacement would not be reached.
             o.Rule = RenameRule::Replace, o.TargetText = u"a", o.ReplacementText = u"x|y";
         },
         kForbiddenMessage, u"Text2"},
        {"add, separator",
         [](auto& o) {
             o.Rule = RenameRule::Add, o.AddPosition = AddAt::End, o.TargetText = u"a/b";
         },
         kForbiddenMessage, u"Text1"},
        {"renumber, forbidden", [](auto& o) { o.Rule = RenameRule::Renumber, o.TargetText = u"*"; },
         kForbiddenMessage, u"Text1"},
    };
    dir.Create({"a.txt", "b.txt"});
    for (const auto& c : cases) {
        host = {};
        // Starting again from the defaults keeps one row's settings from leaking into the next.
        RenameOptions options = Options(0);
        c.set(options);
        EXPECT_EQ(Run(options), RunStatus::Stopped) << c.what;
        EXPECT_EQ(host.messages, (std::vector{Error(c.message)})) << c.what;
        EXPECT_EQ(host.focusMoves, (std::vector<std::u16string>{c.focus})) << c.what;
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.txt", "b.txt"})) << c.what;
    }
}

// Number fields are rewritten to what was understood: "02" becomes "2", and "0" becomes empty.
TEST_F(RenameTest, NumberTextsAreWrittenBackNormalised) {
    RenameOptions options = Options(4);
    options.DeleteBy = DeleteMeasure::Count;
    options.DeleteText = u"0";
    // The status is of no interest, since a count of 0 is refused; what matters is that the field
    // was still rewritten.
    Run(options);
    EXPECT_EQ(options.DeleteText, u"");

    options = Options(4);
    options.DeleteBy = DeleteMeasure::Count;
    options.DeleteText = u"02";
    options.FileEntries = Selected({u"abcd.txt"});
    dir.Create({"abcd.txt"});
    EXPECT_EQ(Run(options), RunStatus::Done);
    EXPECT_EQ(options.DeleteText, u"2");
    // The count of 2 is taken from the front here, as these options leave the side at its default.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"cd.txt"}));

    // Digits 0 is no padding at all.
    dir.Create({"x.jpg"});
    options = Options(2);
    options.TargetText = u"img";
    options.DigitsText = u"0";
    options.FileEntries = Selected({u"x.jpg"});
    EXPECT_EQ(Run(options), RunStatus::Done);
    EXPECT_EQ(options.DigitsText, u"");
    EXPECT_TRUE(dir.Exists("img1.jpg"));
}

// A leading space is refused only where it would begin the new name. Added at the end, " x" lands
// between base and extension and gives "a x.txt".
TEST_F(RenameTest, AcceptsSpacesWhereTheyDoNotLead) {
    dir.Create({"a.txt"});
    RenameOptions options = Options(1);
    options.AddPosition = AddAt::End;
    options.TargetText = u" x";
    options.FileEntries = Selected({u"a.txt"});
    EXPECT_EQ(Run(options), RunStatus::Done);
    EXPECT_TRUE(dir.Exists("a x.txt"));

    // Renumbering with no fixed text gives bare numbers.
    options = Options(2);
    // TargetText is left unset: renumbering accepts an empty text, unlike adding and replacing,
    // which refuse it.
    options.FileEntries = Selected({u"a x.txt"});
    EXPECT_EQ(Run(options), RunStatus::Done);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"1.txt"}));
}

// The filter applies to selected files too, and a selection it empties ends the run with a single
// warning. No start question is shown, and the focus does not move, not even to the rule button.
TEST_F(RenameTest, SelectionWithoutMatchingFileIsAWarning) {
    dir.Create({"a.jpg"});
    RenameOptions options = Options(1);
    options.TargetText = u"x";
    options.ExtensionFilter = u"txt";
    options.FileEntries = Selected({u"a.jpg"});
    EXPECT_EQ(Run(options), RunStatus::Stopped);
    EXPECT_EQ(host.messages, (std::vector{Warning(u"該当するファイルがありませんでした。")}));
    EXPECT_TRUE(host.focusMoves.empty());
}

// The filter is compared without a dot; one typed in front matches nothing, and the
// warning says how to write it. Nothing is renamed either way.
TEST_F(RenameTest, AnExtensionTypedWithADotGetsAHint) {
    dir.Create({"a.JPG", "b.jpg"});
    const std::u16string hint =
        u"該当するファイルがありませんでした。\r\n拡張子は「.」を付けずに指定してください（例: "
        u"JPG）。";
    const struct {
        const char* what;
        std::u16string filter;
        bool selection;
        std::u16string message;
    } cases[] = {
        {"whole folder", u".JPG", false, hint},
        {"whole folder, spaces around", u" .jpg ", false, hint},
        {"selection", u".JPG", true, hint},
        {"no dot, nothing of that kind", u"png", false, u"該当するファイルがありませんでした。"},
    };
    // The hint depends on the trimmed filter, so " .jpg " counts as starting with a dot. The last
    // row has no dot and must get the plain warning, which shows that the hint is not added to
    // every empty result.
    for (const auto& c : cases) {
        RenameOptions options = Options(1);
        options.TargetText = u"x";
        options.ExtensionFilter = c.filter;
        if (c.selection) options.FileEntries = Selected({u"a.JPG", u"b.jpg"});
        host = {};
        EXPECT_EQ(Run(options), RunStatus::Stopped) << c.what;
        // After the start question when the whole folder is listed.
        ASSERT_EQ(host.messages.size(), c.selection ? 1u : 2u) << c.what;
        EXPECT_EQ(host.messages.back(), Warning(c.message)) << c.what;
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.JPG", "b.jpg"})) << c.what;
    }
}

// A folder removed since the window listed it: said before any question, with or
// without a selection, and nothing is asked.
TEST_F(RenameTest, FolderThatIsGoneIsReportedBeforeAnyQuestion) {
    // The folder string already ends in a separator, so names are appended to it directly, and the
    // same string appears in the message.
    const std::u16string gone = dir.Folder() + u"gone/";
    for (const bool withSelection : {false, true}) {
        host = {};
        RenameOptions options = Options(2);  // renumbering would ask about the extension
        options.Folder = gone;
        options.TargetText = u"x";
        if (withSelection) options.FileEntries = Selected({u"a.txt", u"b.jpg"});
        // Failed, not Stopped: an unreadable folder is told apart from refused input and from a
        // question answered with No.
        EXPECT_EQ(Run(options), RunStatus::Failed) << withSelection;
        EXPECT_EQ(
            host.messages,
            (std::vector{Error(u"'" + gone + u"' フォルダが読み込めないため、処理は行いません。")}))
            << withSelection;
    }
}

// Renumbering, adding, reversing and deleting by count can hit any name, so a missing filter is
// questioned. Replacing and deleting by delimiter touch only names that hold the text and go
// straight to the start question. A selection sharing one extension needs no warning either.
TEST_F(RenameTest, AsksAboutAMissingFilterOnlyWhereEveryNameChanges) {
    struct Case {
        const char* what;
        std::int16_t rule, deleteBy;
        std::vector<std::u16string> selected;
        std::u16string filter;
        bool asked;
    } cases[] = {
        {"renumber mixed", 2, 0, {u"a.txt", u"b.jpg"}, u"", true},
        {"renumber one extension", 2, 0, {u"a.txt", u"b.txt"}, u"", false},
        {"renumber whole folder", 2, 0, {}, u"", true},
        {"add whole folder", 1, 0, {}, u"", true},
        {"add whole folder, filtered", 1, 0, {}, u"txt", false},
        {"reverse whole folder", 3, 0, {}, u"", true},
        {"delete by count", 4, 1, {}, u"", true},
        {"delete by delimiter", 4, 0, {}, u"", false},
        {"replace", 0, 0, {}, u"", false},
        {"replace mixed", 0, 0, {u"a.txt", u"b.jpg"}, u"", false},
    };
    // Kept as a complete request, with buttons and icon, because the loop recognises the warning
    // by comparing everything and not only the text.
    const auto question =
        YesNo(u"拡張子が指定されていませんが、よろしいですか?", MessageIcon::Warning);
    for (const auto& c : cases) {
        TempFolder folder;
        folder.Create({"a.txt", "b.jpg", "b.txt"});
        RenameOptions options = Options(c.rule);
        options.Folder = folder.Folder();
        options.DeleteBy = c.deleteBy == 1 ? DeleteMeasure::Count : DeleteMeasure::Delimiter;
        options.TargetText = u"_";
        // The count needs a number and the delimiter a text; the wrong one would be refused before
        // any question appeared.
        options.DeleteText = c.deleteBy == 1 ? u"1" : u"_";
        options.ExtensionFilter = c.filter;
        for (const auto& name : c.selected) options.FileEntries.push_back({name, true});

        host = {};
        // Answering No ends the run at its first question. The single recorded message therefore
        // shows which question came first: the extension warning or, if that was not due, the
        // start question.
        host.answers = {kAnswerNo};
        EXPECT_EQ(Run(options), RunStatus::Stopped) << c.what;
        ASSERT_EQ(host.messages.size(), 1u) << c.what;
        EXPECT_EQ(host.messages[0] == question, c.asked) << c.what;
        if (!c.asked) {
            EXPECT_EQ(host.messages[0].icon, MessageIcon::Question) << c.what;
        }
        EXPECT_TRUE(host.focusMoves.empty()) << c.what;
        EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a.txt", "b.jpg", "b.txt"})) << c.what;
    }
}

// An entry that is listed but not selected counts as no selection, so the second row describes the
// whole folder like the first. With several files only the first is named: four selected files
// read as "a.txt" and 3 others.
TEST_F(RenameTest, StartQuestionDescribesTheTargets) {
    const std::u16string tail = u"を\r\n\r\n対象とした変換を開始してよろしいですか?";
    const std::u16string folder = dir.Folder();
    struct Case {
        std::vector<FileEntry> entries;
        std::u16string description;
    } cases[] = {
        {{}, u"'" + folder + u"' フォルダ直下のファイル"},
        {{{u"x.txt", false}}, u"'" + folder + u"' フォルダ直下のファイル"},
        {Selected({u"a.txt"}), u"'" + folder + u"a.txt'"},
        {Selected({u"a.txt", u"b.txt", u"c.txt", u"d.txt"}), u"'" + folder + u"a.txt' 他3ファイル"},
    };
    dir.Create({"a.txt", "b.txt", "c.txt", "d.txt", "x.txt"});
    for (const auto& c : cases) {
        RenameOptions options = Options(0);
        options.TargetText = u"a";
        options.FileEntries = c.entries;
        host = {};
        host.answers = {kAnswerNo};
        EXPECT_EQ(Run(options), RunStatus::Stopped);
        EXPECT_EQ(host.messages, (std::vector{YesNo(c.description + tail, MessageIcon::Question)}));
        EXPECT_TRUE(host.focusMoves.empty());
    }
    EXPECT_EQ(dir.Names().size(), 5u);
}

// StartQuestion::Skip drops the start question but must not drop the warning about a missing
// filter. Adding changes both files and still asks, while replacing "a" touches only a.txt and
// goes straight to its summary.
TEST_F(RenameTest, ARunStartedFromThePreviewAsksOnlyTheExtensionWarning) {
    const auto warning =
        YesNo(u"拡張子が指定されていませんが、よろしいですか?", MessageIcon::Warning);
    struct Case {
        std::int16_t rule;  // 1 adds "new_" in front, 0 replaces "a" by "new_a"
        std::vector<MessageBoxRequest> messages;
    } cases[] = {
        {1, {warning, Info(u"2件のファイルを変換しました。")}},
        {0, {Info(u"1件のファイルを変換しました。")}},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        folder.Create({"a.txt", "b.jpg"});
        RenameOptions options = Options(c.rule);
        options.Folder = folder.Folder();
        options.TargetText = c.rule == 1 ? u"new_" : u"a";
        options.ReplacementText = u"new_a";
        host = {};
        host.answers = {kAnswerYes};
        EXPECT_EQ(RunRename(options, host, nullptr, StartQuestion::Skip), RunStatus::Done);
        EXPECT_EQ(host.messages, c.messages) << c.rule;
        EXPECT_TRUE(folder.Exists("new_a.txt")) << c.rule;
    }
}

// The focus moves to the option button whose index is the rule, for example Option2(3) for rule 3.
// It moves only while the rule buttons are enabled.
TEST_F(RenameTest, YesMovesTheFocusToTheRuleButtonUnlessLocked) {
    for (const std::int16_t rule : {0, 1, 2, 3, 4}) {
        TempFolder folder;
        folder.Create({"a_b.txt"});
        RenameOptions options = Options(rule);
        options.Folder = folder.Folder();
        // Both texts are filled in so that every one of the five rules passes its input checks
        // with the same options.
        options.TargetText = u"a";
        options.DeleteText = u"_";
        host = {};
        EXPECT_EQ(Run(options), RunStatus::Done);
        EXPECT_EQ(host.focusMoves, (std::vector{u"Option2(" + FormatDecimal(rule) + u")"}));

        options.RuleButtonsEnabled = false;
        host = {};
        // The file already has its new name by now, so the outcome of this run is ignored and only
        // the focus is checked.
        Run(options);
        EXPECT_TRUE(host.focusMoves.empty());
    }
}

// Names the rule does not change are in neither number: in the third case b.txt has no "a", so
// only a.txt (failed) and ab.txt (converted) are counted. A run that changes nothing is still Done
// and says so as information; an empty list of targets is Stopped with a warning.
TEST_F(RenameTest, SummaryTakesOneOfFourForms) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::u16string find;
        std::u16string summary;
    } cases[] = {
        {"nothing to change", {"a.txt", "b.txt"}, u"q", u"該当するファイルがありませんでした。"},
        {"all converted", {"a.txt", "ab.txt"}, u"a", u"2件のファイルを変換しました。"},
        {"some failed",
         {"a.txt", "ab.txt", "b.txt"},
         u"a",
         u"1件のファイルを変換しましたが、\r\n1件のファイルを変換出来ませんでした。"},
        {"all failed",
         {"a.txt", "b.txt"},
         u"a",
         u"1件のファイルが該当しましたが、\r\n変換することが出来ませんでした。"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        folder.Create(c.files);
        RenameOptions options = Options(0);
        options.Folder = folder.Folder();
        options.TargetText = c.find;
        options.ReplacementText = u"b";  // a.txt -> b.txt collides with b.txt
        host = {};
        EXPECT_EQ(Run(options), RunStatus::Done) << c.what;
        // The start question comes first and the summary second, so index 1 below is safe to read
        // only after this check.
        ASSERT_EQ(host.messages.size(), 2u) << c.what;
        EXPECT_EQ(host.messages[1], Info(c.summary)) << c.what;
    }
}

// Targets are handled in order and a failed one is not tried again: a.txt stays even though
// old_a.txt gives up its name a moment later.
TEST_F(RenameTest, CollisionsFailWithoutTouchingEitherFile) {
    // a.txt wants the name of old_a.txt, which has not been renamed yet.
    dir.Create({"a.txt", "old_a.txt"});
    RenameOptions options = Options(1);
    options.TargetText = u"old_";
    options.FileEntries = Selected({u"a.txt", u"old_a.txt"});
    EXPECT_EQ(Run(options), RunStatus::Done);
    // A snapshot maps each name to its content, and each file was created with its own name as
    // content. The value therefore tells which original file now bears the name.
    EXPECT_EQ(dir.Snapshot(), (Files{{"a.txt", "a.txt"}, {"old_old_a.txt", "old_a.txt"}}));
    EXPECT_EQ(host.LastMessage(),
              Info(u"1件のファイルを変換しましたが、\r\n1件のファイルを変換出来ませんでした。"));
}

// The number is the count of converted files plus one, not the position in the selection. Here
// b.png fails because img002.png exists, so c.jpg takes 2 and not 3; img002.jpg is free because
// the extension differs.
TEST_F(RenameTest, RenumberingGivesAFailedTargetsNumberToTheNext) {
    dir.Create({"a.jpg", "b.png", "c.jpg", "img002.png"});
    RenameOptions options = Options(2);
    options.TargetText = u"img";
    options.DigitsText = u"3";
    options.FileEntries = Selected({u"a.jpg", u"b.png", u"c.jpg"});
    EXPECT_EQ(Run(options), RunStatus::Done);
    EXPECT_EQ(dir.Snapshot(), (Files{{"img001.jpg", "a.jpg"},
                                     {"b.png", "b.png"},
                                     {"img002.jpg", "c.jpg"},
                                     {"img002.png", "img002.png"}}));
}

// Four kinds of entry must be told apart: the hidden file, the folder whose name ends in .txt and
// the .jpg are left alone, and the rest are numbered. Capital letters sort before small ones, so
// C.txt gets 1 ahead of a.txt.
TEST_F(RenameTest, WholeFolderRunsUseTheSortedListing) {
    dir.Create({"b.txt", "C.txt", "a.txt", ".hidden.txt", "sub.txt/", "d.jpg"});
    // The expected numbering depends on this file being hidden, so the test ends here if it cannot
    // be marked.
    ASSERT_TRUE(MakeHidden(dir.path() / ".hidden.txt"));
    RenameOptions options = Options(2);
    options.TargetText = u"n";
    options.ExtensionFilter = u"txt";
    EXPECT_EQ(Run(options), RunStatus::Done);
    EXPECT_EQ(dir.Snapshot(), (Files{{".hidden.txt", ".hidden.txt"},
                                     {"d.jpg", "d.jpg"},
                                     {"n1.txt", "C.txt"},
                                     {"n2.txt", "a.txt"},
                                     {"n3.txt", "b.txt"}}));
    // Checked separately because the snapshot above does not list folders.
    EXPECT_TRUE(dir.Exists("sub.txt"));
    EXPECT_EQ(host.LastMessage(), Info(u"3件のファイルを変換しました。"));
}

// The contents are looked at only once the start question has been answered, so two messages are
// expected, unlike the single one for a folder that cannot be read. The subfolder does not count
// as a file.
TEST_F(RenameTest, EmptyFolderIsReportedAfterTheQuestions) {
    dir.Create({"sub/"});
    RenameOptions options = Options(0);
    options.TargetText = u"a";
    EXPECT_EQ(Run(options), RunStatus::Stopped);
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[1], Warning(u"該当するファイルがありませんでした。"));
}

// A space as replacement is not refused, as the leading-space check covers only the text for
// adding and renumbering. The new names are trimmed instead: "x b.txt" becomes a name with two
// leading spaces, and both go.
TEST_F(RenameTest, LeadingSpacesOfANewNameAreDropped) {
    dir.Create({"xa.txt", "x b.txt"});
    RenameOptions options = Options(0);
    options.TargetText = u"x";
    options.ReplacementText = u" ";
    EXPECT_EQ(Run(options), RunStatus::Done);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(RenameTest, NamesThatWouldLeaveTheFolderFail) {
    // Deleting a whole name, a result of "." or "..", or a stale entry naming a path: each
    // is counted as failed and never reaches outside the folder.
    const RefusalCase cases[] = {
        {"empty new name",
         [](auto& o) {
             // The delimiter is the entire name, so deleting it with everything after it leaves an
             // empty new name.
             o.Rule = RenameRule::DeletePart, o.DeleteText = u"abc", o.DeleteSide = PartSide::After;
         },
         u"abc",
         {}},
        {"new name ..",
         [](auto& o) {
             o.Rule = RenameRule::Replace, o.TargetText = u"abc", o.ReplacementText = u"..";
         },
         u"abc",
         {}},
        {"new name .",
         [](auto& o) {
             o.Rule = RenameRule::Replace, o.TargetText = u"abc", o.ReplacementText = u".";
         },
         u"abc",
         {}},
        {"entry with a separator",
         [](auto& o) { o.Rule = RenameRule::Add, o.TargetText = u"n"; },
         u"sub/inner.txt",
         {}},
        {"entry ..",
         [](auto& o) { o.Rule = RenameRule::Add, o.AddPosition = AddAt::End, o.TargetText = u"n"; },
         u"..",
         {}},
    };
    dir.Create({"abc", "sub/inner.txt"});
    const Files before = dir.Snapshot();
    for (const auto& c : cases) {
        RenameOptions options = Options(0);
        c.set(options);
        // The rows differ in which name is at fault: the first three have a harmless old name and
        // a bad new one, the last two a bad old name. Adding "n" to ".." would even give a plain
        // new name, so checking the new name alone is not enough.
        options.FileEntries = Selected({c.message});  // the selected name
        host = {};
        EXPECT_EQ(Run(options), RunStatus::Done) << c.what;
        EXPECT_EQ(host.LastMessage(),
                  Info(u"1件のファイルが該当しましたが、\r\n変換することが出来ませんでした。"))
            << c.what;
        EXPECT_EQ(dir.Snapshot(), before) << c.what;
        // Names are compared as well as contents, and this call lists the subfolder too, so a
        // moved or renamed folder would show up.
        EXPECT_EQ(dir.Names(""), (std::vector<std::string>{"abc", "sub"})) << c.what;
    }
}

// The two bytes after "caf" are not valid UTF-8 and must come back unchanged in each result that
// keeps them. Each counts as one character, so deleting one from the end removes \xff and leaves
// \xe9 in place.
TEST_F(RenameTest, NamesThatAreNotUtf8AreRenamedByteForByte) {
    if (!NamesAreBytes()) GTEST_SKIP() << "file names are UTF-16 here";
    struct Case {
        std::int16_t rule;
        std::u16string text;
        std::string expected;
    } cases[] = {
        {0, u"caf", "CAF\xe9\xff.txt"},
        {1, u"new_", "new_caf\xe9\xff.txt"},
        {2, u"n", "n1.txt"},
        {4, u"1", "caf\xe9.txt"},  // one byte, one character, from the end
    };
    for (const auto& c : cases) {
        TempFolder folder;
        folder.WriteFile("caf\xe9\xff.txt", "content");
        RenameOptions options = Options(c.rule);
        options.Folder = folder.Folder();
        // The same text is put in both fields; each rule reads only its own, so one column serves
        // the search text, the added text, the number prefix and the count.
        options.TargetText = c.text;
        options.ReplacementText = u"CAF";
        options.DeleteBy = DeleteMeasure::Count;
        options.DeleteSide = PartSide::After;
        options.DeleteText = c.text;
        host = {};
        EXPECT_EQ(Run(options), RunStatus::Done);
        // The content shows that the file was renamed and not created anew, and the single entry
        // that no copy stayed under the old name.
        EXPECT_EQ(folder.Snapshot(), (Files{{c.expected, "content"}})) << c.rule;
    }
}

}  // namespace
}  // namespace rivenor::testing
