// Entries that vanish or lock up between the walk and their turn: the timestamp batch
// counts them as not changed and goes on, the name list lists what it found; neither
// stops early or reports success for what it could not do.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listup/name_list_writer.h"
#include "name_list_writer_fixture.h"
#include "platform/file_times.h"
#include "reliability_fixture.h"
#include "timestamp/timestamp_engine.h"

namespace rivenor::testing {
namespace {

using platform::FsCall;

class CountingHost : public TimestampHost {
public:
    std::vector<MessageBoxRequest> messages;
    int ShowMessage(const MessageBoxRequest& request) override {
        messages.push_back(request);
        return kAnswerOk;
    }
    void SetFocus(const FocusRequest&) override {}
};

TEST(TimestampRace, EntriesLostOrLockedMidBatchCountAsFailed) {
    const struct {
        const char* what;
        RaceStep step;
        bool includeFolders;
        std::int32_t changed, failed;
        std::int64_t unread;  // folders named in the summary
    } cases[] = {
        {"a file deleted before its turn",
         {FsCall::SetTimes, "b.txt", Intrusion::Remove, "", ""},
         false,
         2,
         1,
         0},
        {"a file locked", {FsCall::SetTimes, "b.txt", Intrusion::Refuse, "", ""}, false, 2, 1, 0},
        // Its own entry was listed with its parent; what it holds is never found.
        {"a folder that cannot be read any more",
         {FsCall::OpenDir, "sub", Intrusion::Refuse, "", ""},
         false,
         2,
         0,
         1},
        {"a folder deleted before the walk reads it",
         {FsCall::OpenDir, "empty", Intrusion::Remove, "", ""},
         true,
         4,
         1,
         1},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        dir.Create({"a.txt", "b.txt", "sub/c.txt", "empty/"});
        TimestampRequest request;
        request.Target = dir.Folder();
        request.SetLastWrite = true;
        request.LastWriteLocal = {2024, 7, 15, 12, 0, 0};
        request.IncludeFolders = c.includeFolders;
        request.IncludeSubfolders = true;
        request.OpenFlags = platform::kOpenFolderFlag;
        CountingHost host;
        TimestampResult result;
        {
            platform::ScopedFaultHook race(Race(dir, c.step));
            result = ApplyTimestamps(request, host);
        }
        EXPECT_EQ(result.Changed, c.changed) << c.what;
        EXPECT_EQ(result.Failed, c.failed) << c.what;
        EXPECT_TRUE(host.messages.empty()) << c.what;
        const std::optional<MessageBoxRequest> message = TimestampResultMessage(result, false);
        ASSERT_TRUE(message.has_value()) << c.what;
        EXPECT_EQ(result.Unread.count, c.unread) << c.what;
        EXPECT_EQ(message->icon,
                  c.failed || c.unread ? MessageIcon::Warning : MessageIcon::Information)
            << c.what;
    }
}

TEST_F(NameListWriterTest, FolderLostMidWalkListsWhatWasFound) {
    dir.Create({"a.txt", "sub/c.txt", "other/d.txt"});
    platform::ScopedFaultHook race(Race(dir, {FsCall::OpenDir, "sub", Intrusion::Refuse, "", ""}));
    ASSERT_EQ(Run(Request(1, 1, 2)), RunStatus::Done);
    EXPECT_EQ(ListedLines(), Lines({"a.txt", "other/d.txt"}));
    EXPECT_EQ(host.script.LastMessage(),
              Notice(u"正常に出力されました。\r\n\r\n1件のフォルダが読み込めないため、"
                     u"その中の名前は出力されていません。\r\n" +
                         dir.Path("sub/"),
                     MessageIcon::Warning));
}

}  // namespace
}  // namespace rivenor::testing
