#include "timestamp/times_undo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/file_system.h"
#include "platform/file_times.h"
#include "support/scripted_host.h"
#include "support/temp_folder.h"
#include "support/time_zone.h"
#include "timestamp/times_journal.h"
#include "timestamp/timestamp_engine.h"

namespace rivenor {
namespace {

namespace fs = std::filesystem;
using platform::FileTime;
using platform::FileTimeFromUnix;
using rivenor::testing::ScriptedHost;
using rivenor::testing::TempFolder;

constexpr FileTime kOld = FileTimeFromUnix(978307200);     // 2001-01-01 00:00:00 UTC
constexpr FileTime kLater = FileTimeFromUnix(1600000000);  // changed by hand since
constexpr platform::LocalDateTime kJulyNoon{2024, 7, 15, 12, 0, 0};

class Host : public TimestampHost {
public:
    ScriptedHost messages;
    int ShowMessage(const MessageBoxRequest& request) override {
        return messages.ShowMessage(request);
    }
    void SetFocus(const FocusRequest& request) override { messages.SetFocus(request); }
};

void SetTimes(const std::u16string& path, FileTime time) {
    platform::FileTimesHandle handle;
    ASSERT_TRUE(
        handle.Open(path, platform::TimesAccess::ReadWrite, platform::kOpenFolderFlag).ok());
    ASSERT_TRUE(handle.Set({std::nullopt, time, time}).ok());
}

platform::FileTimes TimesOf(const std::u16string& path) {
    platform::FileTimes times;
    EXPECT_TRUE(platform::ReadFileTimes(path, platform::kOpenFolderFlag, times).ok());
    return times;
}

class TimesUndo : public ::testing::Test {
protected:
    TempFolder temp;
    Host host;

    void SetUp() override {
        rivenor::testing::PinBerlinTimeZone();
        temp.Create({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "sub/", "sub/e.jpg"});
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "sub", "sub/e.jpg"})
            SetTimes(temp.Path(name), kOld);
    }

    void RunBatch() {
        TimestampRequest request;
        request.Target = temp.Folder();
        request.SetLastWrite = true;
        request.LastWriteLocal = kJulyNoon;
        request.IncludeFolders = true;
        request.IncludeSubfolders = true;
        request.OpenFlags = platform::kOpenFolderFlag;
        ASSERT_EQ(ApplyTimestamps(request, host).Changed, 6);
        host.messages.messages.clear();
    }

    RunStatus Undo(TimesUndoCounts* counts = nullptr) {
        return UndoTimestampBatch(temp.Folder(), platform::kOpenFolderFlag, host, counts);
    }

    void WriteJournal(const std::string& bytes) const {
        std::ofstream(fs::path(TimesJournalPath(temp.Folder())), std::ios::binary) << bytes;
    }
};

// The undo reads nothing but the journal in the store, so it works as well after the
// program was started again.
TEST_F(TimesUndo, PutsTheOldTimesBackFromTheJournalAlone) {
    RunBatch();
    ASSERT_TRUE(HasTimesUndo(temp.Folder()));
    TimesUndoCounts counts;
    EXPECT_EQ(Undo(&counts), RunStatus::Done);
    EXPECT_EQ(counts, (TimesUndoCounts{6, 0, 0, 0, 0}));
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "sub", "sub/e.jpg"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(TimesOf(temp.Path(name)).lastWrite, kOld);
        // A folder's last access is the walk's own, which read it.
        if (std::string_view(name) != "sub") {
            EXPECT_EQ(TimesOf(temp.Path(name)).lastAccess, kOld);
        }
    }
    ASSERT_EQ(host.messages.messages.size(), 2u);
    EXPECT_EQ(host.messages.messages[0].text, u"'" + temp.Folder() +
                                                  u"' フォルダで最後に行った6件の日時の変更を"
                                                  u"\r\n\r\n元に戻してよろしいですか?");
    EXPECT_EQ(host.messages.LastMessage().text, u"6件のファイルの日時を元に戻しました。");
    EXPECT_FALSE(HasTimesUndo(temp.Folder()));
    EXPECT_EQ(Undo(), RunStatus::NothingFound);
    EXPECT_EQ(host.messages.LastMessage().text, u"元に戻せる日時の変更はありません。");
}

// A file replaced or removed since is never written; one given other times since keeps
// them.
TEST_F(TimesUndo, SkipsAndCountsWhatChangedSinceTheBatch) {
    RunBatch();
    fs::remove(temp.path() / "a.jpg");
    // Another file under the same name. Its volume may give it the number of the one
    // removed: where no one can set birth times, that tells them apart even at the same
    // size; elsewhere (Windows numbers files for good, Wine does not) the size does.
    temp.WriteFile("a.jpg", platform::CanSetCreationTime() ? "a.jpg, another" : "a.jpg");
    const FileTime replacedTime = TimesOf(temp.Path("a.jpg")).lastWrite;
    fs::remove(temp.path() / "b.jpg");
    SetTimes(temp.Path("c.jpg"), kLater);

    TimesUndoCounts counts;
    EXPECT_EQ(Undo(&counts), RunStatus::Done);
    EXPECT_EQ(counts, (TimesUndoCounts{3, 0, 2, 1, 0}));
    EXPECT_EQ(TimesOf(temp.Path("a.jpg")).lastWrite, replacedTime);
    EXPECT_EQ(TimesOf(temp.Path("c.jpg")).lastWrite, kLater);
    EXPECT_EQ(TimesOf(temp.Path("d.jpg")).lastWrite, kOld);
    EXPECT_EQ(host.messages.LastMessage().text,
              u"3件のファイルの日時を元に戻しました。\r\n"
              u"2件のファイルは変更後に削除または置き換えられたため、元に戻しませんでした。\r\n"
              u"1件のファイルは変更後に日時が変わったため、元に戻しませんでした。");
    EXPECT_EQ(host.messages.LastMessage().icon, MessageIcon::Warning);
}

TEST_F(TimesUndo, AnsweringNoChangesNothing) {
    RunBatch();
    host.messages.answers = {kAnswerNo};
    EXPECT_EQ(Undo(), RunStatus::Declined);
    EXPECT_NE(TimesOf(temp.Path("a.jpg")).lastWrite, kOld);
    EXPECT_TRUE(HasTimesUndo(temp.Folder()));
}

// Names that are not plain ASCII, or hold the journal's escape, come back exactly.
TEST_F(TimesUndo, JournalKeepsEveryNameExactly) {
    const std::vector<std::string> names = {"写真 1.jpg", "100%.jpg", "sub/ｅ＿２.jpg",
                                            "a b=c.jpg"};
    temp.Create(names);
    for (const std::string& name : names) SetTimes(temp.Path(name), kOld);
    TimestampRequest request;
    request.Target = temp.Folder();
    request.SetLastWrite = true;
    request.LastWriteLocal = kJulyNoon;
    request.IncludeSubfolders = true;
    request.OpenFlags = platform::kOpenFolderFlag;
    ASSERT_EQ(ApplyTimestamps(request, host).Changed, 9);
    const std::optional<TimesJournal> journal = ReadTimesJournal(temp.Folder());
    ASSERT_TRUE(journal);
    std::vector<std::u16string> recorded;
    for (const TimesRecord& record : journal->Records) recorded.push_back(record.Path);
    for (const std::string& name : names) {
        std::u16string below = temp.Path(name).substr(temp.Folder().size());
        EXPECT_NE(std::find(recorded.begin(), recorded.end(), below), recorded.end()) << name;
    }
    EXPECT_EQ(Undo(), RunStatus::Done);
    for (const std::string& name : names) EXPECT_EQ(TimesOf(temp.Path(name)).lastWrite, kOld);
}

// A journal is input like any file: one that names anything but an object below its
// folder is refused whole, and kept for the user to look at.
TEST_F(TimesUndo, HostileJournalIsRefusedWhole) {
    RunBatch();
    std::string good;
    ASSERT_TRUE(platform::ReadWholeFile(TimesJournalPath(temp.Folder()), good).ok());
    const std::size_t end = good.rfind("E\r\n");
    ASSERT_NE(end, std::string::npos);
    const std::string tail = "\t1\t2\t0\t-\t0\t0\t-\t0\r\n";
    for (const std::string& record : std::vector<std::string>{
             "T\t../outside" + tail, "T\t/etc/passwd" + tail, "T\tsub/../../x" + tail,
             "T\t" + tail.substr(1), "T\ta.jpg\t1\t2\tbig\t-\t0\t0\t-\t0\r\n", "X\tjunk\r\n"}) {
        SCOPED_TRACE(record);
        WriteJournal(good.substr(0, end) + record + "E\r\n");
        host.messages.messages.clear();
        EXPECT_EQ(Undo(), RunStatus::Failed);
        ASSERT_EQ(host.messages.messages.size(), 1u);
        EXPECT_EQ(
            host.messages.LastMessage().text,
            u"元に戻すための記録「" + TimesJournalPath(temp.Folder()) +
                u"」に、このフォルダのファイルではないものがあるため、元に戻す処理は行いません。"
                u"\r\n記録はそのまま残してあります。");
        EXPECT_NE(TimesOf(temp.Path("a.jpg")).lastWrite, kOld);
        EXPECT_TRUE(fs::exists(fs::path(TimesJournalPath(temp.Folder()))));
    }
}

// A journal cut short, or one of another folder, is no journal of this folder.
TEST_F(TimesUndo, JournalCutShortOrOfAnotherFolderIsNotUsed) {
    RunBatch();
    std::string good;
    ASSERT_TRUE(platform::ReadWholeFile(TimesJournalPath(temp.Folder()), good).ok());
    WriteJournal(good.substr(0, good.rfind("E\r\n")));
    EXPECT_FALSE(HasTimesUndo(temp.Folder()));

    // Without the folder's identity, the path it names decides.
    std::string moved = good;
    const std::size_t k = moved.find("K\t");
    moved.erase(k, moved.find("\r\n", k) + 2 - k);
    const std::size_t f = moved.find("F\t");
    moved.replace(f, moved.find("\r\n", f) - f, "F\t/elsewhere/");
    WriteJournal(moved);
    EXPECT_FALSE(HasTimesUndo(temp.Folder()));
}

}  // namespace
}  // namespace rivenor
