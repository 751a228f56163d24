// The volumes a desktop user meets, made for real by the test (as root): exFAT through
// FUSE on a loop device, tmpfs, XFS and btrfs images, bindfs, sshfs and unionfs-fuse. One table
// of behaviours runs on each, and must come out as on the ordinary folder of the tests:
// every rule with its collisions, preview equal to run, undo after a run, the racing
// other process, timestamps with a link to outside the folder, and a list-up. A volume
// that cannot be made here (not root, no loop device or FUSE, a tool missing) is skipped
// with the reason.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_identity.h"
#include "rename/rename_preview.h"
#include "rename/rename_undo.h"
#include "rename_race_cases.h"
#include "support/platform_fixtures.h"

namespace rivenor::testing {
namespace {

namespace fs = std::filesystem;

struct VolumeKind {
    const char* name;
    std::vector<const char*> tools;
    // Shell commands; $WORK is a scratch folder of the test, $DIR the mount point.
    const char* make;
    const char* unmake;
    bool foldsCase = false;         // names differing only in case are one entry there
    const char* remount = nullptr;  // unmounts and mounts the same volume again
};
void PrintTo(const VolumeKind& v, std::ostream* os) { *os << v.name; }

// Loop devices are attached by hand and detached on unmounting, so that a failed mount
// leaves none behind.
const VolumeKind kVolumes[] = {
    {"tmpfs", {}, "mount -t tmpfs -o size=64m rivenor-test \"$DIR\"", "umount \"$DIR\""},
    {"xfs",
     {"mkfs.xfs"},
     "truncate -s 320M \"$WORK/img\" && mkfs.xfs -q \"$WORK/img\" && mount -o loop \"$WORK/img\" "
     "\"$DIR\"",
     "umount \"$DIR\""},
    {"btrfs",
     {"mkfs.btrfs"},
     "truncate -s 128M \"$WORK/img\" && mkfs.btrfs -q \"$WORK/img\" && mount -o loop \"$WORK/img\" "
     "\"$DIR\"",
     "umount \"$DIR\""},
    {"exfat-fuse",
     {"mkfs.exfat", "mount.exfat-fuse", "losetup"},
     "truncate -s 64M \"$WORK/img\" && mkfs.exfat \"$WORK/img\" && "
     "losetup -f --show \"$WORK/img\" > \"$WORK/loop\" && mount.exfat-fuse \"$(cat "
     "\"$WORK/loop\")\" \"$DIR\"",
     "umount \"$DIR\"; [ -s \"$WORK/loop\" ] && losetup -d \"$(cat \"$WORK/loop\")\"",
     true,
     "umount \"$DIR\" && mount.exfat-fuse \"$(cat \"$WORK/loop\")\" \"$DIR\""},
    {"bindfs",
     {"bindfs"},
     "mkdir \"$WORK/source\" && bindfs \"$WORK/source\" \"$DIR\"",
     "fusermount3 -u \"$DIR\" || umount \"$DIR\""},
    // sshfs to an sshd of the test's own on 127.0.0.1 (a free port, keys of its own).
    {"sshfs",
     {"sshfs", "/usr/sbin/sshd", "ssh-keygen"},
     "set -e\n"
     "mkdir -p /run/sshd \"$WORK/ssh\" \"$WORK/remote\"\n"
     "ssh-keygen -q -t ed25519 -N \"\" -f \"$WORK/ssh/host\"\n"
     "ssh-keygen -q -t ed25519 -N \"\" -f \"$WORK/ssh/client\"\n"
     "cp \"$WORK/ssh/client.pub\" \"$WORK/ssh/authorized\"\n"
     "for try in $(seq 20); do PORT=$((20000 + RANDOM % 40000)); "
     "(echo > \"/dev/tcp/127.0.0.1/$PORT\") 2>/dev/null || break; done\n"
     "printf \"%s\\n\" \"Port $PORT\" \"ListenAddress 127.0.0.1\" \"HostKey $WORK/ssh/host\" "
     "\"AuthorizedKeysFile $WORK/ssh/authorized\" \"PidFile none\" \"StrictModes no\" "
     "\"PasswordAuthentication no\" \"KbdInteractiveAuthentication no\" "
     "\"PermitRootLogin prohibit-password\" \"UsePAM no\" \"Subsystem sftp internal-sftp\" "
     "> \"$WORK/ssh/config\"\n"
     "/usr/sbin/sshd -D -e -f \"$WORK/ssh/config\" > \"$WORK/ssh/log\" 2>&1 &\n"
     "echo $! > \"$WORK/ssh/pid\"\n"
     "for try in $(seq 100); do (echo > \"/dev/tcp/127.0.0.1/$PORT\") 2>/dev/null && break; "
     "sleep 0.1; done\n"
     "sshfs -o \"IdentityFile=$WORK/ssh/client,StrictHostKeyChecking=no,"
     "UserKnownHostsFile=/dev/null,port=$PORT\" \"root@127.0.0.1:$WORK/remote\" \"$DIR\" "
     "|| { cat \"$WORK/ssh/log\"; exit 1; }",
     "fusermount3 -u \"$DIR\" || umount \"$DIR\"; "
     "[ -s \"$WORK/ssh/pid\" ] && kill \"$(cat \"$WORK/ssh/pid\")\""},
    {"unionfs-fuse",
     {"unionfs-fuse"},
     "mkdir \"$WORK/upper\" \"$WORK/lower\" && "
     "unionfs-fuse -o cow \"$WORK/upper=RW:$WORK/lower=RO\" \"$DIR\"",
     "fusermount3 -u \"$DIR\" || umount \"$DIR\""},
};

bool HasTool(const char* tool) {
    const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Runs `script` under bash with WORK and DIR set; its output lands in `output`.
int Shell(const std::string& script, const fs::path& work, const fs::path& dir,
          std::string& output) {
    const fs::path log = work / "shell.log";
    const std::string command = "WORK='" + work.string() + "' DIR='" + dir.string() +
                                "' bash -c '" + script + "' >'" + log.string() + "' 2>&1";
    // The scripts quote with double quotes only, so single quotes can wrap them.
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    output = text.str();
    return status;
}

// One volume, mounted for the life of the object.
class Mounted {
public:
    explicit Mounted(const VolumeKind& kind) : kind_(kind) {
        if (geteuid() != 0) {
            reason_ = "needs root to mount";
            return;
        }
        for (const char* tool : kind.tools) {
            if (!HasTool(tool)) {
                reason_ = std::string(tool) + " is not installed";
                return;
            }
        }
        if (!kind.tools.empty() && std::string(kind.make).find("fuse") != std::string::npos &&
            !fs::exists("/dev/fuse")) {
            reason_ = "no /dev/fuse";
            return;
        }
        work_ = fs::temp_directory_path() / ("rivenor-volume-" + std::to_string(getpid()));
        fs::remove_all(work_);
        fs::create_directories(work_ / "mnt");
        std::string output;
        if (Shell(kind.make, work_, Dir(), output) != 0) {
            reason_ = "could not be made: " + output;
            Shell(kind.unmake, work_, Dir(), output);
            fs::remove_all(work_);
            work_.clear();
            return;
        }
        mounted_ = true;
    }
    ~Mounted() {
        if (work_.empty()) return;
        std::string output;
        if (mounted_) Shell(kind_.unmake, work_, Dir(), output);
        std::error_code ec;
        fs::remove_all(work_, ec);
    }
    Mounted(const Mounted&) = delete;
    Mounted& operator=(const Mounted&) = delete;

    bool ok() const { return mounted_; }
    bool Remount() {
        std::string output;
        mounted_ = Shell(kind_.remount, work_, Dir(), output) == 0;
        return mounted_;
    }
    const std::string& reason() const { return reason_; }
    fs::path Dir() const { return work_ / "mnt"; }

private:
    const VolumeKind& kind_;
    fs::path work_;
    bool mounted_ = false;
    std::string reason_;
};

// A rename run of the table: the files, each holding its own name, and the options.
struct RunCase {
    const char* what;
    std::vector<std::string> files;
    std::int16_t rule;
    std::u16string text;
    std::u16string replacement = u"b";
    std::int16_t deleteBy = 0;
    // Where names differing only in case are one entry and the outcome differs from the
    // ordinary folder's: the files afterwards and each target's outcome.
    Files folded = {};
    std::vector<RenameOutcome> foldedOutcomes = {};
};

const RunCase kRunCases[] = {
    {"replace, onto an existing name", {"a.txt", "b.txt", "xa.txt", "a2.txt"}, 0, u"a"},
    {"add in front, onto a name not yet renamed", {"a.txt", "old_a.txt", "c.txt"}, 1, u"old_"},
    {"renumber over numbers already there", {"a.txt", "b.txt", "n2.txt", "n4.txt"}, 2, u"n"},
    {"reverse order", {"a.txt", "b.txt", "c.txt", "d.jpg"}, 3, u""},
    {"reverse order beside a temporary name", {"a", "b", "~2"}, 3, u""},
    {"delete before a delimiter, two targets meeting", {"x_1.txt", "y_1.txt", "z.txt"}, 4, u"_"},
    {"delete by count, onto a bystander", {"ab.txt", "cb.txt", "b.txt"}, 4, u"1", u"", 1},
    {"a change of case alone", {"readme.txt", "x.txt"}, 0, u"readme", u"README"},
    {"onto a waiting target's name in another case",
     {"a.txt", "B.txt"},
     0,
     u"a",
     u"b",
     0,
     {{"a.txt", "a.txt"}, {"B.txt", "B.txt"}},
     {RenameOutcome::Unchanged, RenameOutcome::TakenByWaiting}},
    {"onto a renamed target's name in another case",
     {"p_A.txt", "q_a.txt"},
     4,
     u"_",
     u"",
     0,
     {{"A.txt", "p_A.txt"}, {"q_a.txt", "q_a.txt"}},
     {RenameOutcome::Renamed, RenameOutcome::TakenByRenamed}},
};

struct RunOutcome {
    Files files;
    std::u16string summary;  // with the folder written as "<folder>/"
    RenameReport preview;
    RenameReport run;
};

class VolumeTest : public RaceChecks, public ::testing::WithParamInterface<VolumeKind> {
protected:
    RunOutcome RunIn(const RunCase& c) {
        TempFolder folder;
        folder.Create(c.files);
        RenameOptions options;
        options.Folder = folder.Folder();
        options.Rule = static_cast<RenameRule>(c.rule);
        options.TargetText = c.text;
        options.ReplacementText = c.replacement;
        options.DeleteText = c.rule == 4 ? c.text : u"";
        options.DeleteBy = c.deleteBy == 1 ? DeleteMeasure::Count : DeleteMeasure::Delimiter;
        options.WriteLog = true;
        host = {};
        RunOutcome outcome;
        RenameOptions previewOptions = options;
        EXPECT_EQ(PreviewRename(previewOptions, host, outcome.preview), RunStatus::Done);
        EXPECT_EQ(RunRename(options, host, &outcome.run), RunStatus::Done);
        outcome.files = folder.Snapshot();
        outcome.files.erase("Rivenor.log");
        outcome.summary = host.LastMessage().text;
        for (std::size_t at; (at = outcome.summary.find(folder.Folder())) != std::u16string::npos;)
            outcome.summary.replace(at, folder.Folder().size(), u"<folder>/");
        EXPECT_TRUE(HiddenEntries(folder).empty());
        return outcome;
    }

    // The existing tests named by `filter`, run by this program in a child with its
    // temporary folders on the volume.
    void RunTestsOnVolume(const std::string& filter, const fs::path& dir) {
        const std::string log = (dir / "child.log").string();
        const std::string command =
            "TMPDIR='" + dir.string() + "' /proc/" + std::to_string(getpid()) +
            "/exe --gtest_brief=1 '--gtest_filter=" + filter + "' >'" + log + "' 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text.str();
        EXPECT_NE(text.str().find("[  PASSED  ]"), std::string::npos) << text.str();
        fs::remove(log);
    }
};

TEST_P(VolumeTest, BehavesAsTheOrdinaryFolder) {
    const VolumeKind& kind = GetParam();
    // The reference outcomes, from the ordinary folder of the tests, before any mount.
    std::vector<RunOutcome> reference;
    for (const RunCase& c : kRunCases) reference.push_back(RunIn(c));

    Mounted volume(kind);
    if (!volume.ok()) GTEST_SKIP() << kind.name << " skipped: " << volume.reason();
    ScopedEnvironment onVolume("TMPDIR", volume.Dir().string());

    for (std::size_t i = 0; i < std::size(kRunCases); ++i) {
        SCOPED_TRACE(kRunCases[i].what);
        const RunOutcome outcome = RunIn(kRunCases[i]);
        EXPECT_EQ(outcome.preview, outcome.run) << "the preview said otherwise than the run did";
        if (kind.foldsCase && !kRunCases[i].folded.empty()) {
            EXPECT_EQ(outcome.files, kRunCases[i].folded);
            std::vector<RenameOutcome> outcomes;
            for (const TargetOutcome& target : outcome.run.Targets)
                outcomes.push_back(target.Outcome);
            EXPECT_EQ(outcomes, kRunCases[i].foldedOutcomes);
            continue;
        }
        EXPECT_EQ(outcome.files, reference[i].files);
        EXPECT_EQ(Contents(outcome.files), Contents(reference[i].files));
        EXPECT_EQ(EncodeUtf8Strict(outcome.summary), EncodeUtf8Strict(reference[i].summary));
        EXPECT_EQ(outcome.run, reference[i].run);
    }

    {
        SCOPED_TRACE("undo after a run");
        TempFolder folder;
        folder.Create({"a1.txt", "a2.txt", "b1.txt"});
        const Files before = folder.Snapshot();
        RenameOptions options;
        options.Folder = folder.Folder();
        options.Rule = RenameRule::Replace;
        options.TargetText = u"a";
        options.ReplacementText = u"b";
        options.WriteLog = false;
        ASSERT_EQ(RunRename(options, host), RunStatus::Done);
        EXPECT_EQ(folder.Snapshot(),
                  (Files{{"b1.txt", "b1.txt"}, {"b2.txt", "a2.txt"}, {"a1.txt", "a1.txt"}}));
        RenameCounts counts;
        EXPECT_EQ(UndoLastRun(folder.Folder(), host, &counts), RunStatus::Done);
        EXPECT_EQ(counts, (RenameCounts{1, 0}));
        EXPECT_EQ(folder.Snapshot(), before);
    }

    {
        // FAT and exFAT may move the entry of a file given a longer name, and its number
        // with it.
        SCOPED_TRACE("a rule that lengthens names, and its undo");
        TempFolder folder;
        std::vector<std::string> names;
        for (int i = 0; i < 40; ++i) names.push_back("n" + std::to_string(i) + ".txt");
        folder.Create(names);
        const Files before = folder.Snapshot();
        RenameOptions options;
        options.Folder = folder.Folder();
        options.Rule = RenameRule::Replace;
        options.TargetText = u"n";
        options.ReplacementText = u"a-name-long-enough-to-need-more-directory-entries-";
        options.WriteLog = false;
        ASSERT_EQ(RunRename(options, host), RunStatus::Done);
        ASSERT_NE(folder.Snapshot(), before);
        RenameCounts counts;
        EXPECT_EQ(UndoLastRun(folder.Folder(), host, &counts), RunStatus::Done);
        EXPECT_EQ(counts, (RenameCounts{40, 0}));
        EXPECT_EQ(folder.Snapshot(), before);
    }

    {
        SCOPED_TRACE("a change of case, and its undo");
        TempFolder folder;
        folder.Create({"readme.txt", "notes.txt"});
        const Files before = folder.Snapshot();
        EXPECT_EQ(platform::FolderFoldsCase(folder.Folder(), {u"readme.txt", u"notes.txt"}),
                  kind.foldsCase);
        RenameOptions options;
        options.Folder = folder.Folder();
        options.Rule = RenameRule::Replace;
        options.TargetText = u"readme";
        options.ReplacementText = u"README";
        options.WriteLog = false;
        ASSERT_EQ(RunRename(options, host), RunStatus::Done);
        EXPECT_EQ(folder.Snapshot(),
                  (Files{{"README.txt", "readme.txt"}, {"notes.txt", "notes.txt"}}));
        RenameCounts counts;
        EXPECT_EQ(UndoLastRun(folder.Folder(), host, &counts), RunStatus::Done);
        EXPECT_EQ(counts, (RenameCounts{1, 0}));
        EXPECT_EQ(folder.Snapshot(), before);
    }

    {
        SCOPED_TRACE("a reverse-order run killed midway, then undone");
        TempFolder folder;
        std::vector<std::string> names;
        for (int i = 0; i < 2000; ++i) names.push_back("f" + std::to_string(10000 + i) + ".txt");
        folder.Create(names);
        const Files before = folder.Snapshot();
        RenameOptions options;
        options.Folder = folder.Folder();
        options.Rule = RenameRule::Reverse;
        options.WriteLog = false;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Killed just before its 2,500th rename: every file parked, some at their new names.
            int renames = 0;
            platform::SetFaultHook([&renames](platform::FsCall call, std::string_view) {
                if ((call == platform::FsCall::Rename || call == platform::FsCall::Reserve ||
                     call == platform::FsCall::Link) &&
                    ++renames == 2500) {
                    kill(getpid(), SIGKILL);
                }
                return 0;
            });
            ScriptedHost childHost;
            RunRename(options, childHost);
            _exit(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        EXPECT_NE(folder.Snapshot(), before);
        EXPECT_EQ(Contents(folder.Snapshot()), Contents(before)) << "a file was lost";
        EXPECT_EQ(UndoLastRun(folder.Folder(), host), RunStatus::Done);
        EXPECT_EQ(folder.Snapshot(), before);
    }

    if (kind.remount != nullptr) {
        SCOPED_TRACE("undo after the volume was mounted again");
        std::optional<TempFolder> folder(std::in_place);
        folder->Create({"a1.txt", "a2.txt", "b1.txt"});
        const Files before = folder->Snapshot();
        RenameOptions options;
        options.Folder = folder->Folder();
        options.Rule = RenameRule::Replace;
        options.TargetText = u"a";
        options.ReplacementText = u"b";
        options.WriteLog = false;
        ASSERT_EQ(RunRename(options, host), RunStatus::Done);
        const Files renamed = folder->Snapshot();
        ASSERT_TRUE(volume.Remount());
        // FUSE numbers the files anew, so they were recorded by name, size and last write,
        // which a remount keeps.
        EXPECT_TRUE(HasUndo(folder->Folder()));
        RenameCounts counts;
        EXPECT_EQ(UndoLastRun(folder->Folder(), host, &counts), RunStatus::Done);
        EXPECT_EQ(counts, (RenameCounts{1, 0}));
        EXPECT_EQ(folder->Snapshot(), before);
        EXPECT_FALSE(HasUndo(folder->Folder()));
    }

    for (const RaceCase& c : kRaceCases) {
        SCOPED_TRACE(c.what);
        RaceStep step = c.step;
        step.anyWay = true;
        Check(c, step);
    }

    // Timestamps with links to outside the folder, times the volume rounds, a list-up.
    RunTestsOnVolume(
        "LinkTimes.ChangeThemselvesAndLeadNowhere:"
        "TimestampEngine.LastWriteCarriesLastAccessAndWholeSeconds:"
        "TimestampEngine.ManyFilesAllChange:"
        "FoldersAndSubfolders/BatchScope.*:"
        "NameListWriterTest.CountIsGroupedByThousands:"
        "NameListWriterTest.NothingFoundWritesNothingAndKeepsTheOldFile",
        volume.Dir());
}

INSTANTIATE_TEST_SUITE_P(Volumes, VolumeTest, ::testing::ValuesIn(kVolumes), [](const auto& info) {
    std::string name = info.param.name;
    std::erase(name, '-');
    return name;
});

}  // namespace
}  // namespace rivenor::testing
