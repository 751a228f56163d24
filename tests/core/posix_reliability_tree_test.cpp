// Trees that full paths cannot walk: deeper than the platform's path limit, or holding
// loops of symbolic links. The jobs reach every entry below the limit and past it, links
// are never followed, and nothing outside the chosen folder is touched.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "listup/name_list_writer.h"
#include "name_list_writer_fixture.h"
#include "platform/fault_injection.h"
#include "platform/file_times.h"
#include "platform/folder_walk.h"
#include "reliability_fixture.h"
#include "rename_test_fixture.h"
#include "support/deep_tree.h"
#include "timestamp/timestamp_engine.h"

namespace rivenor::testing {
namespace {

namespace fs = std::filesystem;

constexpr platform::FileTime kOld = platform::FileTimeFromUnix(978307200);

// A chain of folders "d" inside "d" past PATH_MAX, built and removed with steps relative
// to open folders, since the full paths are too long to name. The deepest folder holds
// the file "f.txt".
class DeepChain {
public:
    DeepChain(const fs::path& base, int depth) : base_(base) {
        int fd = open(base.c_str(), O_RDONLY | O_DIRECTORY);
        for (int i = 0; i < depth && fd >= 0; ++i) {
            mkdirat(fd, "d", 0700);
            const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
            close(fd);
            fd = next;
        }
        if (fd >= 0) {
            close(openat(fd, "f.txt", O_WRONLY | O_CREAT, 0600));
            close(fd);
        }
    }
    ~DeepChain() {
        const int baseFd = open(base_.c_str(), O_RDONLY | O_DIRECTORY);
        for (;;) {
            const int sub = openat(baseFd, "d", O_RDONLY | O_DIRECTORY);
            if (sub < 0) break;
            unlinkat(sub, "f.txt", 0);
            const bool more = renameat(sub, "d", baseFd, "next") == 0;
            close(sub);
            unlinkat(baseFd, "d", AT_REMOVEDIR);
            if (!more || renameat(baseFd, "next", baseFd, "d") != 0) break;
        }
        close(baseFd);
    }
    DeepChain(const DeepChain&) = delete;
    DeepChain& operator=(const DeepChain&) = delete;

    // The path of the folder `levels` deep, in UTF-16 with a trailing separator.
    static std::u16string Folder(const TempFolder& dir, int levels) {
        std::u16string path = dir.Folder();
        for (int i = 0; i < levels; ++i) path += u"d/";
        return path;
    }

private:
    fs::path base_;
};

constexpr int kDepth = 2100;  // two bytes a level: past PATH_MAX

std::size_t WalkedEntries(const TempFolder& dir) {
    platform::EntryTable entries;
    EXPECT_TRUE(platform::WalkFolder(dir.Folder(), {}, entries).ok());
    return entries.size();
}

// The batch's host and its run control: `yields` counts the stop queries of the walk.
class QuietTimestampHost : public TimestampHost, public RunControl {
public:
    std::vector<MessageBoxRequest> messages;
    int yields = 0;
    bool picked = false;
    int ShowMessage(const MessageBoxRequest& request) override {
        messages.push_back(request);
        return kAnswerOk;
    }
    void SetFocus(const FocusRequest&) override {}
    bool StopRequested() override {
        yields += picked ? 0 : 1;
        return false;
    }
    void ReadPickedTimes(TimestampRequest&) override { picked = true; }
};

TimestampRequest TreeBatch(const std::u16string& folder) {
    TimestampRequest request;
    request.Target = folder;
    request.SetLastWrite = true;
    request.LastWriteLocal = {2024, 7, 15, 12, 0, 0};
    request.IncludeFolders = true;
    request.IncludeSubfolders = true;
    request.OpenFlags = platform::kOpenFolderFlag;
    return request;
}

TEST(DeepTree, TimestampBatchReachesTheBottomPastThePathLimit) {
    TempFolder dir;
    const DeepChain chain(dir.path(), kDepth);
    const std::size_t walked = WalkedEntries(dir);
    ASSERT_EQ(walked, static_cast<std::size_t>(kDepth) + 1);  // every folder and f.txt

    QuietTimestampHost host;
    const TimestampResult result = ApplyTimestamps(TreeBatch(dir.Folder()), host, host);
    EXPECT_EQ(result.Changed, static_cast<std::int32_t>(walked));
    EXPECT_EQ(result.Failed, 0);
    EXPECT_TRUE(host.messages.empty());
    platform::FileTimes times;
    ASSERT_TRUE(
        platform::ReadFileTimes(DeepChain::Folder(dir, 1000), platform::kOpenFolderFlag, times)
            .ok());
    // The picked local time in whatever zone the process has, as the batch converted it.
    EXPECT_EQ(times.lastWrite, platform::LocalToFileTime(TreeBatch(u"").LastWriteLocal));
}

TEST_F(NameListWriterTest, ListOfATreeDeeperThanThePathLimitIsWritten) {
    const DeepChain chain(dir.path(), kDepth);
    const std::size_t walked = WalkedEntries(dir);
    ASSERT_EQ(walked, static_cast<std::size_t>(kDepth) + 1);
    ASSERT_EQ(Run(Request(0, 1, 2)), RunStatus::Done);
    const std::vector<std::string> lines = SplitLines(out.ReadFile("list.txt"));
    // The folders alone: every one, each read once after the chosen one.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kDepth) + 4);
    EXPECT_EQ(lines[4], Encoded(dir.Folder() + u"d/"));
    EXPECT_GT(lines.back().size(), static_cast<std::size_t>(PATH_MAX));
    EXPECT_EQ(host.captionAtYield.size(), static_cast<std::size_t>(kDepth) + 1);
}

// The deepest folder of a DeepChain, opened step by step; -1 when it cannot be.
int OpenDeepest(const TempFolder& dir) {
    int fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < kDepth && fd >= 0; ++i) {
        const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
    }
    return fd;
}

TEST_F(RenameTest, RenameInAFolderBeyondThePathLimitWorksAsAnywhere) {
    const DeepChain chain(dir.path(), kDepth);
    const int deepest = OpenDeepest(dir);
    ASSERT_GE(deepest, 0);
    const struct {
        const char* what;
        bool select;
        std::int16_t writeLog;
    } cases[] = {
        {"the whole folder", false, 0},
        {"a selected file, no log", true, 0},
        {"a selected file, log on", true, 1},
    };
    for (const auto& c : cases) {
        close(openat(deepest, "f.txt", O_WRONLY | O_CREAT, 0600));
        unlinkat(deepest, "x_f.txt", 0);
        RenameOptions options = Options(1);
        options.Folder = DeepChain::Folder(dir, kDepth);
        options.TargetText = u"x_";
        options.WriteLog = c.writeLog == 1;
        if (c.select) options.FileEntries = Selected({u"f.txt"});
        host = {};
        EXPECT_EQ(Run(options), RunStatus::Done) << c.what;
        EXPECT_TRUE(host.LastMessage().text.starts_with(u"1件のファイルを変換しました。"))
            << c.what;
        EXPECT_NE(faccessat(deepest, "f.txt", F_OK, 0), 0) << c.what;
        EXPECT_EQ(faccessat(deepest, "x_f.txt", F_OK, 0), 0) << c.what;
    }
    struct stat log {};
    EXPECT_EQ(fstatat(deepest, "Rivenor.log", &log, 0), 0);
    unlinkat(deepest, "Rivenor.log", 0);
    unlinkat(deepest, "x_f.txt", 0);
    close(deepest);
}

// ---- a tree of long names past the path limit ----

TEST_F(NameListWriterTest, ListOfLongNamesPastThePathLimitHoldsEveryEntry) {
    const DeepTree tree(dir);
    ASSERT_GE(tree.EntriesPastTheLimit(), 9u);
    const struct {
        std::int16_t kind;
        bool folders;
    } cases[] = {{0, true}, {1, false}};
    for (const auto& c : cases) {
        host.script.messages.clear();
        ASSERT_EQ(Run(Request(c.kind, 1, 2)), RunStatus::Done) << c.kind;
        std::vector<std::string> expected;
        for (const std::string& entry : tree.Entries()) {
            if (entry.ends_with('/') == c.folders) expected.push_back(entry);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ListedLines(), expected) << c.kind;
        EXPECT_EQ(SplitLines(out.ReadFile("list.txt"))[2],
                  Encoded(u"該当件数　　：「 30 件」（サブ フォルダを含む）"));
        ASSERT_FALSE(host.script.messages.empty());
        EXPECT_EQ(host.script.LastMessage().text, u"正常に出力されました。") << c.kind;
    }
}

TEST(DeepTree, TimestampBatchChangesEveryEntryPastThePathLimit) {
    TempFolder dir;
    const DeepTree tree(dir);
    const struct {
        std::uint32_t openFlags;
        bool folders;
        std::int32_t changed;
    } cases[] = {{platform::kOpenFolderFlag, true, 60}, {0, false, 30}};
    for (const auto& c : cases) {
        TimestampRequest request = TreeBatch(dir.Folder());
        request.OpenFlags = c.openFlags;
        request.IncludeFolders = c.folders;
        request.LastWriteLocal.year = c.folders ? 2024 : 2022;
        QuietTimestampHost host;
        const TimestampResult result = ApplyTimestamps(request, host);
        EXPECT_EQ(result.Changed, c.changed) << c.openFlags;
        EXPECT_EQ(result.Failed, 0) << c.openFlags;
        const auto picked = platform::LocalToFileTime(request.LastWriteLocal);
        for (const std::string& entry : tree.Entries()) {
            if (entry.ends_with('/') && !c.folders) continue;
            platform::FileTimes times;
            ASSERT_TRUE(
                platform::ReadFileTimes(DecodeUtf8Escaped(entry), platform::kOpenFolderFlag, times)
                    .ok())
                << entry.size();
            EXPECT_EQ(times.lastWrite, picked) << entry.size();
            EXPECT_EQ(times.lastAccess, picked) << entry.size();
        }
    }
}

// ---- folders that cannot be read ----

// The message of a run split after its fixed head: the folders it names, sorted (walk
// order depends on the volume), and the line that counts the rest.
struct NamedFolders {
    std::vector<std::u16string> folders;
    std::u16string rest;
    bool operator==(const NamedFolders&) const = default;
};
NamedFolders AfterHead(const std::u16string& text, const std::u16string& head) {
    EXPECT_TRUE(text.starts_with(head)) << EncodeUtf8Escaped(text);
    NamedFolders named;
    std::u16string rest = text.substr(std::min(text.size(), head.size()));
    for (std::size_t at; (at = rest.find(u"\r\n")) != rest.npos; rest.erase(0, at + 2))
        named.folders.push_back(rest.substr(0, at));
    if (rest.starts_with(u"他")) {
        named.rest = rest;
    } else {
        named.folders.push_back(rest);
    }
    std::sort(named.folders.begin(), named.folders.end());
    return named;
}

// a.txt and open/c.txt beside `locked` folders that refuse to be listed: the runs do what
// they can and name the folders they could not read, ten at most.
TEST(UnreadFolders, RunsCountAndNameThemInTheirSummary) {
    const struct {
        int locked;
        std::u16string listHead;
        std::u16string batchHead;
        std::u16string rest;
    } cases[] = {
        {1,
         u"正常に出力されました。\r\n\r\n1件のフォルダが読み込めないため、"
         u"その中の名前は出力されていません。\r\n",
         u"4件のファイルを変更しました。\r\n\r\n1件のフォルダが読み込めないため、"
         u"その中のファイルは変更していません。\r\n",
         u""},
        {12,
         u"正常に出力されました。\r\n\r\n12件のフォルダが読み込めないため、"
         u"その中の名前は出力されていません。\r\n",
         u"15件のファイルを変更しました。\r\n\r\n12件のフォルダが読み込めないため、"
         u"その中のファイルは変更していません。\r\n",
         u"他2件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locked);
        TempFolder dir;
        TempFolder out;
        dir.Create({"a.txt", "open/c.txt"});
        std::vector<std::u16string> all;
        for (int i = 0; i < c.locked; ++i) {
            const std::string folder = "locked" + std::to_string(100 + i).substr(1) + "/";
            dir.Create({folder + "b.txt"});
            all.push_back(dir.Path(folder));
        }
        platform::SetFaultHook([](platform::FsCall call, std::string_view path) {
            return call == platform::FsCall::OpenDir && path.find("/locked") != path.npos ? EACCES
                                                                                          : 0;
        });
        // Which ten are named follows the walk: each named one is one of them.
        const auto expectNamed = [&](const NamedFolders& named) {
            EXPECT_EQ(named.folders.size(), std::min<std::size_t>(10, all.size()));
            for (const std::u16string& folder : named.folders)
                EXPECT_NE(std::find(all.begin(), all.end(), folder), all.end());
            EXPECT_EQ(named.rest, c.rest);
        };

        RecordingCaption caption;
        ListHost host(caption);
        const NameListRequest request{out.Path("list.txt"), dir.Folder(), ListedKind::Files,
                                      SubfolderScope::Whole, AttributeFilter::All};
        ASSERT_EQ(WriteNameList(request, host, host), RunStatus::Done);
        std::vector<std::string> lines = SplitLines(out.ReadFile("list.txt"));
        lines.erase(lines.begin(), lines.begin() + 4);
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines,
                  (std::vector{Encoded(dir.Path("a.txt")), Encoded(dir.Path("open/c.txt"))}));
        ASSERT_EQ(host.script.messages.size(), 1u);
        EXPECT_EQ(host.script.LastMessage().icon, MessageIcon::Warning);
        expectNamed(AfterHead(host.script.LastMessage().text, c.listHead));

        QuietTimestampHost stamps;
        const TimestampResult result = ApplyTimestamps(TreeBatch(dir.Folder()), stamps);
        EXPECT_EQ(result.Changed, 3 + c.locked);  // a.txt, open, open/c.txt and the locked ones
        const auto message = TimestampResultMessage(result, false);
        ASSERT_TRUE(message);
        EXPECT_EQ(message->icon, MessageIcon::Warning);
        expectNamed(AfterHead(message->text, c.batchHead));
        platform::ClearFaultHook();
    }
}

// ---- loops of symbolic links ----

// chosen/ holds a file, two links that point at each other, a link to itself (".") and
// one out of it (".."), and sub/back leading two levels up. Beside chosen/ lies a file
// that no job may touch.
class LinkLoops : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Create({"outside.txt", "chosen/a.txt", "chosen/sub/"});
        const fs::path chosen = dir.path() / "chosen";
        fs::create_symlink("loop2", chosen / "loop1");
        fs::create_symlink("loop1", chosen / "loop2");
        fs::create_directory_symlink(".", chosen / "self");
        fs::create_directory_symlink("..", chosen / "up");
        fs::create_directory_symlink("../..", chosen / "sub/back");
        for (const char* path : {"", "outside.txt", "chosen"}) SetOld(dir.Path(path));
    }
    void SetOld(const std::u16string& path) const {
        platform::FileTimesHandle handle;
        ASSERT_TRUE(
            handle.Open(path, platform::TimesAccess::ReadWrite, platform::kOpenFolderFlag).ok());
        ASSERT_TRUE(handle.Set({std::nullopt, kOld, kOld}).ok());
    }
    platform::FileTime LastWrite(const std::u16string& path) const {
        platform::FileTimes times;
        EXPECT_TRUE(platform::ReadFileTimes(path, platform::kOpenFolderFlag, times).ok());
        return times.lastWrite;
    }
    void ExpectOutsideUntouched() const {
        EXPECT_EQ(dir.ReadFile("outside.txt"), "outside.txt");
        EXPECT_EQ(LastWrite(dir.Path("outside.txt")), kOld);
        EXPECT_EQ(LastWrite(dir.Folder()), kOld);
    }
    std::u16string Chosen() const { return dir.Path("chosen/"); }

    TempFolder dir;
};

TEST_F(LinkLoops, TimestampBatchChangesTheLinksThemselvesOnly) {
    QuietTimestampHost host;
    const TimestampResult result = ApplyTimestamps(TreeBatch(Chosen()), host, host);
    // a.txt, loop1, loop2, self, up, sub, sub/back; only sub is walked into.
    EXPECT_EQ(result.Changed, 7);
    EXPECT_EQ(result.Failed, 0);
    EXPECT_EQ(host.yields, 2);
    EXPECT_EQ(LastWrite(dir.Path("chosen")), kOld);  // the batch's own folder never changes
    ExpectOutsideUntouched();
}

TEST_F(LinkLoops, NameListListsTheLinksButNeverWhatTheyLeadTo) {
    TempFolder out;
    RecordingCaption caption;
    ListHost host(caption);
    const struct {
        ListedKind kind;
        std::vector<std::string> lines;  // relative to chosen/
    } cases[] = {
        {ListedKind::Folders, {"self/", "sub/", "sub/back/", "up/"}},
        {ListedKind::Files, {"a.txt", "loop1", "loop2"}},  // the loops as system entries
    };
    for (const auto& c : cases) {
        const NameListRequest request{out.Path("list.txt"), Chosen(), c.kind, SubfolderScope::Whole,
                                      AttributeFilter::All};
        SCOPED_TRACE(static_cast<int>(c.kind));
        ASSERT_EQ(WriteNameList(request, host, host), RunStatus::Done);
        std::vector<std::string> lines = SplitLines(out.ReadFile("list.txt"));
        lines.erase(lines.begin(), lines.begin() + 4);
        std::sort(lines.begin(), lines.end());
        std::vector<std::string> expected;
        for (const auto& line : c.lines)
            expected.push_back(Encoded(Chosen() + DecodeUtf8Escaped(line)));
        EXPECT_EQ(lines, expected);
    }
    ExpectOutsideUntouched();
}

TEST_F(LinkLoops, RenameRunMovesOnlyWhatIsInTheFolder) {
    testing::ScriptedHost host;
    const struct {
        const char* what;
        std::vector<FileEntry> entries;
        std::vector<std::string> names;
    } cases[] = {
        // The whole folder: the looping links are no normal files, so only a.txt.
        {"whole folder", {}, {"loop1", "loop2", "self", "sub", "up", "x_a.txt"}},
        // A selected link is renamed itself; it still points where it pointed.
        {"a selected link",
         {{u"loop1", true}},
         {"loop2", "self", "sub", "up", "x_a.txt", "x_loop1"}},
    };
    for (const auto& c : cases) {
        RenameOptions options;
        options.Folder = Chosen();
        options.Rule = RenameRule::Add;
        options.TargetText = u"x_";
        options.WriteLog = false;
        options.FileEntries = c.entries;
        EXPECT_EQ(RunRename(options, host), RunStatus::Done) << c.what;
        EXPECT_EQ(dir.Names("chosen"), c.names) << c.what;
    }
    EXPECT_EQ(fs::read_symlink(dir.path() / "chosen/x_loop1"), "loop2");
    EXPECT_EQ(dir.ReadFile("chosen/x_a.txt"), "chosen/a.txt");
    ExpectOutsideUntouched();
}

}  // namespace
}  // namespace rivenor::testing
