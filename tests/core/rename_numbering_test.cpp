// Rules 2 and 3 in the orders the user can choose, rule 2's start and step, and new names
// freed by the targets that bear them before they are given.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>

#include "media/date_taken.h"
#include "rename/rename_undo.h"
#include "rename_test_fixture.h"
#include "support/media_samples.h"

namespace rivenor::testing {
namespace {

using Files = std::map<std::string, std::string>;

// Runs rules 2 and 3 on real folders and checks which content ends up under which name. Fill
// writes the files with modification times a minute apart, so the order of a case's list is also
// its age order. Each case then adjusts a common set of options through its own function, runs,
// and compares the whole folder with a map from name to content. Later tests make targets want
// each other's names, with FreeNamesFirst set, and require the undo to restore the folder, even
// after a rename in the middle of a cycle has failed.
class NumberingTest : public RenameTest {
protected:
    // Files holding the given contents, written in the given order a minute apart, the
    // first the oldest.
    static void Fill(const TempFolder& folder,
                     const std::vector<std::pair<std::string, std::string>>& files) {
        // Starting an hour back keeps the stamps in the past for lists of up to an hour's worth of
        // minutes.
        const auto start = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
        int minute = 0;
        for (const auto& [name, content] : files) {
            folder.WriteFile(name, content);
            // Set after the write, because writing the content would itself move the modification
            // time. The first file gets `start` unchanged, the second a minute later, and so on.
            std::filesystem::last_write_time(folder.path() / name,
                                             start + std::chrono::minutes(minute++));
        }
    }
};

// The contents identify the files, so comparing the snapshot with the expected map shows both the
// order chosen and that no file was lost or added.
TEST_F(NumberingTest, RenumbersInTheChosenOrder) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // name, contents; oldest first
        std::int16_t rule;
        // Called after the rule, folder and selection are set, so a case may override any of them.
        std::function<void(RenameOptions&)> set;
        std::vector<std::u16string> selected;  // in list order; empty: the whole folder
        Files after;                           // new name -> contents
    };
    const auto renumber = [](TargetOrder order) {
        // The order is captured by value because the inner function is called long after
        // `renumber` has returned.
        return [order](RenameOptions& o) {
            o.TargetText = u"p", o.DigitsText = u"2", o.SortOrder = order;
        };
    };
    // In binary order img10.jpg comes before img2.jpg, since 1 is less than 2 at the first
    // difference; natural order compares 10 with 2 instead. Where values tie, as in x1, x01 and
    // x001, the binary order decides and the name with more zeros comes first. Rule 3 gives the
    // existing names back in reverse, so img1.jpg receives the content of img10.jpg.
    std::vector<Case> cases = {
        {"name order is the binary one, as before",
         {{"img1.jpg", "1"}, {"img2.jpg", "2"}, {"img10.jpg", "10"}},
         2,
         renumber(TargetOrder::Name),
         {},
         {{"p01.jpg", "1"}, {"p02.jpg", "10"}, {"p03.jpg", "2"}}},
        {"natural order counts digit runs by value",
         {{"img1.jpg", "1"}, {"img2.jpg", "2"}, {"img10.jpg", "10"}},
         2,
         renumber(TargetOrder::Natural),
         {},
         {{"p01.jpg", "1"}, {"p02.jpg", "2"}, {"p03.jpg", "10"}}},
        {"a selection is put in the order too",
         {{"img1.jpg", "1"}, {"img2.jpg", "2"}, {"img10.jpg", "10"}},
         2,
         renumber(TargetOrder::Natural),
         {u"img10.jpg", u"img2.jpg", u"img1.jpg"},
         {{"p01.jpg", "1"}, {"p02.jpg", "2"}, {"p03.jpg", "10"}}},
        {"case is ignored",
         {{"B.txt", "B"}, {"a.txt", "a"}, {"C.txt", "C"}},
         2,
         renumber(TargetOrder::Natural),
         {},
         {{"p01.txt", "a"}, {"p02.txt", "B"}, {"p03.txt", "C"}}},
        {"names equal by value go by the binary order",
         {{"x1.txt", "1"}, {"x01.txt", "01"}, {"x001.txt", "001"}},
         2,
         renumber(TargetOrder::Natural),
         {},
         {{"p01.txt", "001"}, {"p02.txt", "01"}, {"p03.txt", "1"}}},
        {"size order, equal sizes naturally",
         {{"x10.txt", "aa"}, {"x9.txt", "aa"}, {"y.txt", "a"}, {"z.txt", "aaaa"}},
         2,
         renumber(TargetOrder::Size),
         {},
         {{"p01.txt", "a"}, {"p02.txt", "aa"}, {"p03.txt", "aa"}, {"p04.txt", "aaaa"}}},
        {"modified order, oldest first",
         {{"c.txt", "c"}, {"a.txt", "a"}, {"b.txt", "b"}},
         2,
         renumber(TargetOrder::Modified),
         {},
         {{"p01.txt", "c"}, {"p02.txt", "a"}, {"p03.txt", "b"}}},
        {"manual order as the preview showed it; others follow naturally",
         {{"a.txt", "a"}, {"b.txt", "b"}, {"c10.txt", "c10"}, {"c9.txt", "c9"}},
         2,
         [](RenameOptions& o) {
             o.TargetText = u"p", o.DigitsText = u"1", o.SortOrder = TargetOrder::Manual;
             // Only two of the four files are listed. The other two follow in natural order, c9
             // before c10, and take numbers 3 and 4.
             o.ManualOrder = {u"b.txt", u"a.txt"};
         },
         {},
         {{"p1.txt", "b"}, {"p2.txt", "a"}, {"p3.txt", "c9"}, {"p4.txt", "c10"}}},
        {"reverse order hands names back in natural order",
         {{"img1.jpg", "1"}, {"img2.jpg", "2"}, {"img10.jpg", "10"}},
         3,
         [](RenameOptions& o) { o.SortOrder = TargetOrder::Natural; },
         {},
         {{"img1.jpg", "10"}, {"img2.jpg", "2"}, {"img10.jpg", "1"}}},
        {"start and step",
         {{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}},
         2,
         [](RenameOptions& o) {
             // The target at place i, counted from 0, gets start + i x step: 0, 5 and 10, each
             // padded to three digits.
             o.TargetText = u"n", o.DigitsText = u"3", o.StartNumber = 0, o.NumberStep = 5;
         },
         {},
         {{"n000.txt", "a"}, {"n005.txt", "b"}, {"n010.txt", "c"}}},
        {"the largest start and step, wider than the digits",
         {{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}},
         2,
         [](RenameOptions& o) {
             // The digits are a minimum width, not a limit. 999,999,999 + 999,999 is
             // 1,000,999,998, which has ten digits and is written in full.
             o.TargetText = u"n", o.DigitsText = u"2", o.StartNumber = 999'999'999,
             o.NumberStep = 999'999;
         },
         {},
         {{"n999999999.txt", "a"}, {"n1000999998.txt", "b"}, {"n1001999997.txt", "c"}}},
    };
    // Full-width digits are characters like any other (Windows' own comparison differs).
    if (NamesAreBytes()) {
        // Natural order reads only ASCII digits as numbers. The rest is compared by code unit: the
        // ASCII 3 comes first, then the full-width 1 of "10", then the full-width 2.
        cases.push_back({"full-width digits are no number",
                         {{"写真２.jpg", "2"}, {"写真１０.jpg", "10"}, {"写真3.jpg", "3"}},
                         2,
                         renumber(TargetOrder::Natural),
                         {},
                         {{"p01.jpg", "3"}, {"p02.jpg", "10"}, {"p03.jpg", "2"}}});
    }
    // Dates taken from the movie headers (seconds since 1904); a file without one goes last.
    if (media::CanReadDateTaken()) {
        // Both values exceed the signed 32-bit range, hence the unsigned suffix. The later date
        // goes to a.mp4, first by name and by modification time, so only the header date can put
        // c.mp4 in front.
        const std::string early = MovieFile("isom", 3'600'000'000u);
        const std::string late = MovieFile("isom", 3'700'000'000u);
        cases.push_back({"dates taken, files without one last",
                         {{"a.mp4", late}, {"b.mp4", "no movie"}, {"c.mp4", early}},
                         2,
                         renumber(TargetOrder::Taken),
                         {},
                         {{"p01.mp4", early}, {"p02.mp4", late}, {"p03.mp4", "no movie"}}});
    }
    for (const auto& c : cases) {
        TempFolder folder;
        Fill(folder, c.files);
        RenameOptions options = Options(c.rule);
        options.Folder = folder.Folder();
        // Starts from an empty list, so a case without a selection works on the whole folder.
        options.FileEntries = Selected({});
        for (const auto& name : c.selected) options.FileEntries.push_back({name, true});
        c.set(options);
        host = {};
        EXPECT_EQ(Run(options), RunStatus::Done) << c.what;
        EXPECT_EQ(folder.Snapshot(), c.after) << c.what;
    }
}

// Covers three shapes of dependency: a chain with a free end, a closed cycle, and a name held by a
// file outside the selection.
TEST_F(NumberingTest, NamesHeldByTargetsAreFreedFirst) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::function<void(RenameOptions&)> set;
        std::vector<std::u16string> selected;
        Files after;
        std::u16string summary;
    };
    const auto img = [](RenameOptions& o) { o.TargetText = u"img", o.DigitsText = u"3"; };
    // Order by size makes the targets want each other's names.
    const auto bySize = [](RenameOptions& o) {
        o.TargetText = u"p", o.DigitsText = u"", o.SortOrder = TargetOrder::Size;
    };
    // In the shift, img003.jpg is free, so renaming from that end opens each name in turn. The
    // swap and the cycle have no free end: by size p1.txt wants p3.txt, p2.txt wants p1.txt and
    // p3.txt wants p2.txt, so one file must step aside first. In the last case a.jpg fails but its
    // number stays used, and b.jpg gets img002.jpg.
    const Case cases[] = {
        {"shift by one",
         {{"a.jpg", "a"}, {"img001.jpg", "1"}, {"img002.jpg", "2"}},
         img,
         {},
         {{"img001.jpg", "a"}, {"img002.jpg", "1"}, {"img003.jpg", "2"}},
         u"3件のファイルを変換しました。"},
        {"a swap of two",
         {{"p1.txt", "22"}, {"p2.txt", "1"}},
         bySize,
         {},
         {{"p1.txt", "1"}, {"p2.txt", "22"}},
         u"2件のファイルを変換しました。"},
        {"a cycle of three",
         {{"p1.txt", "333"}, {"p2.txt", "1"}, {"p3.txt", "22"}},
         bySize,
         {},
         {{"p1.txt", "1"}, {"p2.txt", "22"}, {"p3.txt", "333"}},
         u"3件のファイルを変換しました。"},
        {"a name held by a file that is no target still fails",
         {{"a.jpg", "a"}, {"b.jpg", "b"}, {"img001.jpg", "x"}},
         img,
         {u"a.jpg", u"b.jpg"},
         {{"a.jpg", "a"}, {"img002.jpg", "b"}, {"img001.jpg", "x"}},
         u"1件のファイルを変換しましたが、\r\n1件のファイルを変換出来ませんでした。"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        Fill(folder, c.files);
        const Files before = folder.Snapshot();
        RenameOptions options = Options(2);
        options.Folder = folder.Folder();
        for (const auto& name : c.selected) options.FileEntries.push_back({name, true});
        c.set(options);
        options.FreeNamesFirst = true;
        host = {};
        // The status is Done even where a file could not be renamed; the failure shows only in the
        // summary.
        EXPECT_EQ(Run(options), RunStatus::Done) << c.what;
        EXPECT_EQ(folder.Snapshot(), c.after) << c.what;
        EXPECT_EQ(host.LastMessage(), Info(c.summary)) << c.what;
        // Nothing is left under a temporary name, and the undo takes it all back.
        EXPECT_EQ(folder.Names().size(), before.size()) << c.what;
        host = {};
        EXPECT_EQ(UndoLastRun(folder.Folder(), host), RunStatus::Done) << c.what;
        EXPECT_EQ(folder.Snapshot(), before) << c.what;
    }
}

// The same files as the shift by one above, but without setting FreeNamesFirst: one file fails
// where freeing converts all three.
TEST_F(NumberingTest, WithoutFreeingAShiftByOneFailsAsItAlwaysHas) {
    Fill(dir, {{"a.jpg", "a"}, {"img001.jpg", "1"}, {"img002.jpg", "2"}});
    RenameOptions options = Options(2);
    options.TargetText = u"img", options.DigitsText = u"3";
    EXPECT_EQ(Run(options), RunStatus::Done);
    EXPECT_EQ(host.LastMessage(),
              Info(u"2件のファイルを変換しましたが、\r\n1件のファイルを変換出来ませんでした。"));
}

}  // namespace
}  // namespace rivenor::testing

namespace rivenor::testing {
namespace {

// A cycle whose last rename fails: its first target goes back to its own name where that
// is free, or stays under its temporary name, said so; the undo takes the run back.
TEST_F(NumberingTest, ACycleThatCannotCloseLeavesNoFileLostAndIsUndone) {
    // Listing p2.txt first makes it want p1.txt while p1.txt wants p2.txt, which is a closed
    // cycle. The function captures `this` because Options belongs to the fixture.
    const auto swap = [this](const TempFolder& folder) {
        RenameOptions options = Options(2);
        options.Folder = folder.Folder();
        options.TargetText = u"p", options.FreeNamesFirst = true;
        options.SortOrder = TargetOrder::Manual, options.ManualOrder = {u"p2.txt", u"p1.txt"};
        return options;
    };
    TempFolder folder;
    Fill(folder, {{"p1.txt", "one"}, {"p2.txt", "two"}});
    const Files before = folder.Snapshot();
    {
        // The step aside to ~1 goes through, but the rename from ~1 to its final name is refused.
        // The hook ends with this block, so the undo below works with renames that succeed.
        platform::ScopedFaultHook fault(FailCalls(platform::FsCall::Rename, "~1", 1, EACCES));
        RenameOptions options = swap(folder);
        EXPECT_EQ(Run(options), RunStatus::Done);
    }
    // p2.txt stepped aside to ~1 and p1.txt moved to p2.txt. When ~1 could not become p1.txt, its
    // own old name was already occupied, so "two" stays under ~1.
    EXPECT_EQ(folder.Snapshot(), (Files{{"p2.txt", "one"}, {"~1", "two"}}));
    EXPECT_NE(host.LastMessage().text.find(
                  u"次のファイルは元の名前に戻せなかったため、一時的な名前で残っています。"),
              std::u16string::npos);
    host = {};
    // The order matters here too: "one" has to leave p2.txt for p1.txt before ~1 can return to
    // p2.txt.
    EXPECT_EQ(UndoLastRun(folder.Folder(), host), RunStatus::Done);
    EXPECT_EQ(folder.Snapshot(), before);
}

}  // namespace
}  // namespace rivenor::testing
