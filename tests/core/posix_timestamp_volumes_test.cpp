// Timestamps on real volumes with their own time ranges: small ext4 and XFS images on loop
// devices, and a tmpfs. A time that a volume cannot hold is never reported as set, and the
// batch stops before anything else changes. Needs root and loop devices; skips otherwise.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "common/strings.h"
#include "platform/file_times.h"
#include "support/temp_folder.h"
#include "support/time_zone.h"
#include "timestamp/timestamp_engine.h"

namespace rivenor {
namespace {

namespace fs = std::filesystem;
using platform::FileTime;
using platform::LocalDateTime;

constexpr FileTime kBaseline = platform::FileTimeFromUnix(978307200);  // 2001-01-01 00:00 UTC

// Runs a shell command quietly; its standard output, or nothing when it failed.
std::optional<std::string> Run(const std::string& command) {
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    if (pclose(pipe) != 0) return std::nullopt;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A volume of one kind made and mounted at `at`; unmounted and detached when it goes.
class MountedVolume {
public:
    MountedVolume(const std::string& kind, const fs::path& work, const fs::path& at) : at_(at) {
        fs::create_directories(at);
        reason_ = Make(kind, work);
    }
    ~MountedVolume() {
        if (mounted_ && umount2(at_.c_str(), 0) != 0) umount2(at_.c_str(), MNT_DETACH);
        if (!loop_.empty()) (void)Run("losetup -d " + loop_);
    }
    MountedVolume(const MountedVolume&) = delete;
    MountedVolume& operator=(const MountedVolume&) = delete;

    // Empty when the volume is mounted; otherwise why not.
    const std::string& reason() const { return reason_; }

private:
    std::string Make(const std::string& kind, const fs::path& work) {
        if (geteuid() != 0) return "mounting a volume needs root";
        if (kind == "tmpfs") return Mount("mount -t tmpfs -o size=4m tmpfs " + Quoted(at_));
        if (!fs::exists("/dev/loop-control")) return "no loop devices here";
        const std::string tool = kind == "xfs" ? "mkfs.xfs" : "mkfs.ext4";
        if (!Run("command -v " + tool)) return tool + " is not installed";
        const fs::path image = work / (kind + ".img");
        {
            std::FILE* file = std::fopen(image.c_str(), "w");
            if (file == nullptr) return "cannot create " + image.string();
            std::fclose(file);
        }
        // XFS refuses volumes under 300 MB; the image stays sparse.
        fs::resize_file(image, kind == "xfs" ? 300u << 20 : 8u << 20);
        const std::string options = kind == "ext4-128" ? "-q -F -I 128"
                                    : kind == "xfs"    ? "-q -f"
                                                       : "-q -F";
        if (!Run(tool + " " + options + " " + Quoted(image))) return tool + " failed";
        const auto loop = Run("losetup --find --show " + Quoted(image));
        if (!loop || loop->empty()) return "no free loop device";
        loop_ = *loop;
        return Mount("mount " + loop_ + " " + Quoted(at_));
    }
    std::string Mount(const std::string& command) {
        if (!Run(command)) return "'" + command + "' failed";
        mounted_ = true;
        return {};
    }

    fs::path at_;
    std::string loop_;
    bool mounted_ = false;
    std::string reason_;
};

class Host : public TimestampHost {
public:
    std::vector<MessageBoxRequest> messages;
    int ShowMessage(const MessageBoxRequest& request) override {
        messages.push_back(request);
        return kAnswerOk;
    }
    void SetFocus(const FocusRequest&) override {}
};

void SetBaseline(const fs::path& path) {
    platform::FileTimesHandle handle;
    ASSERT_TRUE(handle
                    .Open(DecodeUtf8Escaped(path.string()), platform::TimesAccess::ReadWrite,
                          platform::kOpenFolderFlag)
                    .ok());
    ASSERT_TRUE(handle.Set({std::nullopt, kBaseline, kBaseline}).ok());
}

platform::FileTimes TimesOf(const fs::path& path) {
    platform::FileTimes times;
    EXPECT_TRUE(
        platform::ReadFileTimes(DecodeUtf8Escaped(path.string()), platform::kOpenFolderFlag, times)
            .ok());
    return times;
}

TimestampRequest Request(const fs::path& target, TimesTarget mode, LocalDateTime when) {
    TimestampRequest request;
    request.Target = DecodeUtf8Escaped(target.string());
    request.TargetMode = mode;
    request.SetLastWrite = true;
    request.LastWriteLocal = when;
    request.IncludeFolders = true;
    request.IncludeSubfolders = true;
    request.OpenFlags = platform::kOpenFolderFlag;
    return request;
}

struct DateCase {
    LocalDateTime picked;
    const char16_t* pickedText;
    std::int64_t pickedUtc;  // seconds since 1970
    // Per volume kind, how the volume keeps the picked time (local, Europe/Berlin);
    // kinds not named keep it as given.
    std::map<std::string, std::u16string> storedAs;
};

const DateCase kDates[] = {
    {{1650, 6, 15, 12, 0, 0},
     u"1650/06/15 12:00:00",
     -10083876808,  // the zone's local mean time then: +0:53:28
     {{"ext4-128", u"1901/12/13 21:45:52"},
      {"ext4", u"1901/12/13 21:45:52"},
      {"xfs", u"1901/12/13 21:45:52"}}},
    {{2500, 6, 15, 12, 0, 0},
     u"2500/06/15 12:00:00",
     16739517600,
     {{"ext4-128", u"2038/01/19 04:14:07"},
      {"ext4", u"2446/05/11 00:38:55"},
      {"xfs", u"2486/07/02 22:20:24"}}},
    {{2100, 1, 1, 12, 0, 0},
     u"2100/01/01 12:00:00",
     4102484400,
     {{"ext4-128", u"2038/01/19 04:14:07"}}},
    {{2024, 7, 15, 12, 0, 0}, u"2024/07/15 12:00:00", 1721037600, {}},
};

class TimesOnVolume : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { rivenor::testing::PinBerlinTimeZone(); }
    rivenor::testing::TempFolder temp;
};

// Each date on each volume: kept as given and reported as set, or found out at the first
// object, which gets its old times back, the others never touched, and said so.
TEST_P(TimesOnVolume, ATimeTheVolumeCannotHoldIsNeverReportedAsSet) {
    const std::string kind = GetParam();
    const fs::path mount = temp.path() / "mnt";
    const MountedVolume volume(kind, temp.path(), mount);
    if (!volume.reason().empty()) GTEST_SKIP() << kind << ": " << volume.reason();

    int n = 0;
    for (const DateCase& c : kDates) {
        SCOPED_TRACE(c.picked.year);
        const fs::path folder = mount / ("d" + std::to_string(n++));
        fs::create_directories(folder);
        const std::vector<fs::path> files = {folder / "a", folder / "b", folder / "c"};
        for (const fs::path& file : files) {
            std::FILE* f = std::fopen(file.c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fclose(f);
            SetBaseline(file);
        }
        const FileTime picked = platform::FileTimeFromUnix(c.pickedUtc);
        ASSERT_EQ(platform::LocalToFileTime(c.picked), picked);
        const auto stored = c.storedAs.find(kind);

        Host host;
        const TimestampResult batch =
            ApplyTimestamps(Request(folder, TimesTarget::FolderContents, c.picked), host);
        const auto batchMessage = TimestampResultMessage(batch, false);
        Host single;
        const TimestampResult one =
            ApplyTimestamps(Request(files[0], TimesTarget::OneObject, c.picked), single);
        const auto oneMessage = TimestampResultMessage(one, true);
        ASSERT_TRUE(batchMessage && oneMessage);
        EXPECT_TRUE(host.messages.empty());

        if (stored == c.storedAs.end()) {
            EXPECT_EQ(*batchMessage,
                      (MessageBoxRequest{u"3件のファイルを変更しました。", MessageButtons::Ok,
                                         MessageIcon::Information, DefaultButton::First}));
            EXPECT_EQ(oneMessage->text, u"変更しました。");
            for (const fs::path& file : files) {
                EXPECT_EQ(TimesOf(file).lastWrite, picked) << file;
                EXPECT_EQ(TimesOf(file).lastAccess, picked) << file;
            }
            continue;
        }
        const std::u16string text =
            u"指定された日時はこのドライブでは記録出来ません。\r\n（" +
            std::u16string(c.pickedText) + u" は " + stored->second +
            u" として記録されます。）\r\nファイルの日時は変更していません。";
        EXPECT_EQ(*batchMessage, (MessageBoxRequest{text, MessageButtons::Ok, MessageIcon::Error,
                                                    DefaultButton::First}));
        EXPECT_EQ(*oneMessage, *batchMessage);
        EXPECT_EQ(batch.Changed, 0);
        EXPECT_EQ(one.Changed, 0);
        for (const fs::path& file : files) {
            EXPECT_EQ(TimesOf(file).lastWrite, kBaseline) << file;
            EXPECT_EQ(TimesOf(file).lastAccess, kBaseline) << file;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TimesOnVolume,
                         ::testing::Values("ext4-128", "ext4", "xfs", "tmpfs"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::erase(name, '-');
                             return name;
                         });

// A batch that crosses into a volume mounted inside the tree finds out there, at the
// mount point itself: what lies on the outer volume may have changed, nothing on the inner.
TEST(TimesAcrossVolumes, TheInnerVolumeIsCheckedAtItsMountPoint) {
    rivenor::testing::PinBerlinTimeZone();
    rivenor::testing::TempFolder temp;
    const fs::path outer = temp.path() / "outer";
    const MountedVolume tmpfs("tmpfs", temp.path(), outer);
    if (!tmpfs.reason().empty()) GTEST_SKIP() << "tmpfs: " << tmpfs.reason();
    const MountedVolume ext4("ext4-128", temp.path(), outer / "vol");
    if (!ext4.reason().empty()) GTEST_SKIP() << "ext4: " << ext4.reason();

    const std::vector<fs::path> inner = {outer / "vol", outer / "vol" / "y", outer / "vol" / "z"};
    for (const fs::path& file : {outer / "x", inner[1], inner[2]}) {
        std::FILE* f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    for (const fs::path& path : {outer / "x", inner[0], inner[1], inner[2]}) SetBaseline(path);

    Host host;
    const TimestampResult result =
        ApplyTimestamps(Request(outer, TimesTarget::FolderContents, {1650, 6, 15, 12, 0, 0}), host);
    EXPECT_TRUE(result.NotStored);
    for (const fs::path& path : inner) EXPECT_EQ(TimesOf(path).lastWrite, kBaseline) << path;
    // The file of the outer volume changed exactly when the walk met it first.
    const bool outerChanged = TimesOf(outer / "x").lastWrite != kBaseline;
    EXPECT_EQ(result.Changed, outerChanged ? 1 : 0);
    EXPECT_EQ(TimestampResultMessage(result, false)
                  ->text.ends_with(outerChanged ? u"1件のファイルを変更した所で中止しました。"
                                                : u"ファイルの日時は変更していません。"),
              true);
}

}  // namespace
}  // namespace rivenor
