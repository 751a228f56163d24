/*
 * Carries out one bench job in the current process and turns its outcome into an exit code: 0 for
 * done, 1 for a failed job, 64 for bad arguments. RunChild picks the job by the first argument and
 * passes the rest on. The engine jobs build a request from those arguments, attach a host that
 * answers without a user and call the real engine. The limit jobs open the same kind of input and
 * hand it to the bare loops declared in limits.h. Both kinds check their own result, so that a run
 * that did nothing or only part of the work is not taken for a fast one.
 */
#include "children.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/strings.h"
#include "fixtures.h"
#include "jobs.h"
#include "limits.h"
#include "listup/name_list_writer.h"
#include "platform/fault_injection.h"
#include "platform/file_times.h"
#include "rename/rename_run.h"
#include "rename/rename_undo.h"
#include "timestamp/timestamp_engine.h"

namespace rivenor::bench {

namespace {

// Answers every question Yes and drops every message, so only the engine's work counts.
class YesRenameHost : public RenameHost {
public:
    int ShowMessage(const MessageBoxRequest& request) override {
        // Yes fits only a box that has that button, so every other kind of box is answered with
        // OK.
        return request.buttons == MessageButtons::YesNo ? kAnswerYes : kAnswerOk;
    }
    void SetFocus(const FocusRequest&) override {}
    int OpenDocument(const std::u16string&, const std::u16string&) override { return 42; }
};

class YesTimestampHost : public TimestampHost {
public:
    int ShowMessage(const MessageBoxRequest& request) override {
        return request.buttons == MessageButtons::YesNo ? kAnswerYes : kAnswerOk;
    }
    void SetFocus(const FocusRequest&) override {}
};

class YesNameListHost : public MessageHost {
public:
    int ShowMessage(const MessageBoxRequest& request) override {
        return request.buttons == MessageButtons::YesNo ? kAnswerYes : kAnswerOk;
    }
    void SetFocus(const FocusRequest&) override {}
};

// Stands in for the window whose caption the name list writer updates: it reports one fixed text
// and drops whatever is set.
class IgnoredCaption : public RunControl {
public:
    std::u16string Caption() const override { return u"Rivenor"; }
    void SetCaption(std::u16string_view) override {}
};

int Usage(const char* what) {
    std::fprintf(stderr, "rivenor_bench child: bad arguments for %s\n", what);
    // Differs from the 1 of a failed job, so the parent's "exit code 64" points at the command
    // line.
    return 64;
}

std::u16string Path16(const char* path) { return DecodeUtf8Escaped(path); }

// Rule 0 replaces "file" by "doc", rule 2 renumbers as "img" + DIGITS digits, rule 3
// reverses, 5 makes the names NFC, 6 converts them by the CharForm numbered ARG; no
// selection, no log.
int EngineRename(int argc, char** argv) {
    // Rule 2 may be given its prefix, start number, order and whether names are freed first.
    if (argc != 3 && argc != 7) return Usage("engine-rename");
    RenameOptions options;
    // EngineUndo adds the same slash, so a run and its undo name the folder by the same string.
    options.Folder = Path16(argv[0]) + u"/";
    options.Rule = static_cast<RenameRule>(std::atoi(argv[1]));
    options.WriteLog = false;
    if (options.Rule == RenameRule::Replace) {
        options.TargetText = u"file";
        options.ReplacementText = u"doc";
    } else if (options.Rule == RenameRule::Renumber) {
        options.TargetText = u"img";
        // The third argument is the digits text here and the CharForm number below. Other rules
        // ignore it, but the count check above still requires it.
        options.DigitsText = Path16(argv[2]);
    } else if (options.Rule == RenameRule::Convert) {
        options.Conversion = static_cast<CharForm>(std::atoi(argv[2]));
    }
    if (argc == 7) {
        // Takes the place of the "img" set above, so this block has to come after the choice by
        // rule.
        options.TargetText = Path16(argv[3]);
        options.StartNumber = std::atoi(argv[4]);
        options.SortOrder = static_cast<TargetOrder>(std::atoi(argv[5]));
        options.FreeNamesFirst = std::atoi(argv[6]) != 0;
    }
    YesRenameHost host;
    return RunRename(options, host) == RunStatus::Done ? 0 : 1;
}

// Takes the folder's last run back; fails unless every file went back.
int EngineUndo(int argc, char** argv) {
    if (argc != 1) return Usage("engine-undo");
    YesRenameHost host;
    RenameCounts counts;
    const RunStatus status = UndoLastRun(Path16(argv[0]) + u"/", host, &counts);
    return status == RunStatus::Done && counts.FailedCount == 0 ? 0 : 1;
}

// The same as engine-rename on a volume that refuses the no-replace flag and hard links
// (exFAT through FUSE), as the fault seam makes it: the renames go over reservations.
int EngineRenameReserving(int argc, char** argv) {
    // The hook returns the errno a call is to fail with, or 0 to let it through. It has to be set
    // before EngineRename starts, and is not cleared because this process does no other job.
    platform::SetFaultHook([](platform::FsCall call, std::string_view) {
        return call == platform::FsCall::Rename ? EINVAL
               : call == platform::FsCall::Link ? EPERM
                                                : 0;
    });
    return EngineRename(argc, argv);
}

int LimitRenameReserving(int argc, char** argv) {
    if (argc != 2) return Usage("limit-rename-reserving");
    const int dirFd = open(argv[0], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return 1;
    // The file is in the form WritePairs makes, and its names are relative to dirFd.
    const std::string pairs = ReadFile(argv[1]);
    const long failed = limit_rename_pairs_reserving(dirFd, pairs.data(), pairs.size());
    close(dirFd);
    return failed == 0 ? 0 : 1;
}

int LimitRename(int argc, char** argv) {
    if (argc < 2) return Usage("limit-rename");
    const int dirFd = open(argv[0], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return 1;
    long failed = 0;
    // Each pairs file is worked through before the next one is read, so a later file can start
    // from names an earlier one made. Failures add up over all files.
    for (int i = 1; i < argc; ++i) {
        const std::string pairs = ReadFile(argv[i]);
        failed += limit_rename_pairs(dirFd, pairs.data(), pairs.size());
    }
    close(dirFd);
    return failed == 0 ? 0 : 1;
}

// Last-write (and so last-access) time of every file and folder of the tree.
int EngineTimes(int argc, char** argv) {
    if (argc != 7 && argc != 8) return Usage("engine-times");
    TimestampRequest request;
    request.Target = Path16(argv[0]);
    request.TargetMode = TimesTarget::FolderContents;
    request.SetLastWrite = true;
    // Local wall-clock parts from year to second, whereas limit-times takes a single number of
    // seconds.
    request.LastWriteLocal = {std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]),
                              std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])};
    request.IncludeSubfolders = true;
    request.IncludeFolders = true;
    request.OpenFlags = platform::kOpenFolderFlag;
    // Without an eighth argument the request keeps its own default thread count.
    if (argc == 8) request.Threads = static_cast<unsigned>(std::atoi(argv[7]));
    YesTimestampHost host;
    const TimestampResult result = ApplyTimestamps(request, host);
    // A wrong or empty root changes nothing and fails nothing, so at least one change is required
    // too.
    return result.Changed > 0 && result.Failed == 0 ? 0 : 1;
}

int LimitTimes(int argc, char** argv) {
    if (argc != 2) return Usage("limit-times");
    long changed = 0;
    // && works from left to right, so changed is read only after the loop has filled it in.
    return limit_touch_tree(argv[0], std::atoll(argv[1]), &changed) == 0 && changed > 0 ? 0 : 1;
}

// The whole tree, normal entries only, of the kind asked for.
int EngineNames(int argc, char** argv) {
    if (argc != 3 && argc != 4) return Usage("engine-names");
    NameListRequest request;
    request.OutputFile = Path16(argv[1]);
    request.TargetFolder = Path16(argv[0]);
    // KIND must be 0 or 1. Any other number means folders here, while LimitNames tests for 0 and
    // would not treat it as folders.
    request.ListKind = std::atoi(argv[2]) == 1 ? ListedKind::Files : ListedKind::Folders;
    request.SubfolderMode = SubfolderScope::Whole;
    request.AttributeScope = AttributeFilter::NormalOnly;
    if (argc == 4) request.Threads = static_cast<unsigned>(std::atoi(argv[3]));
    IgnoredCaption caption;
    YesNameListHost host;
    return WriteNameList(request, host, caption) == RunStatus::Done ? 0 : 1;
}

int LimitNames(int argc, char** argv) {
    if (argc != 3) return Usage("limit-names");
    // O_TRUNC empties a list left by an earlier run, so no old lines remain past the end of a
    // shorter new one.
    const int out = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return 1;
    long lines = 0;
    const int error = limit_list_tree(argv[0], std::atoi(argv[2]) == 0, out, &lines, ListNameOrder);
    // close comes first in the test so that it runs even after an error, and its own result counts
    // because a write error may show up only there.
    return close(out) == 0 && error == 0 ? 0 : 1;
}

}  // namespace

// Each handler gets the arguments after the command name, so its argv[0] is the first operand,
// such as the folder.
int RunChild(int argc, char** argv) {
    if (argc < 1) return Usage("child");
    const std::string command = argv[0];
    if (command == "engine-rename") return EngineRename(argc - 1, argv + 1);
    if (command == "engine-undo") return EngineUndo(argc - 1, argv + 1);
    if (command == "limit-rename") return LimitRename(argc - 1, argv + 1);
    if (command == "engine-rename-reserving") return EngineRenameReserving(argc - 1, argv + 1);
    if (command == "limit-rename-reserving") return LimitRenameReserving(argc - 1, argv + 1);
    if (command == "engine-times") return EngineTimes(argc - 1, argv + 1);
    if (command == "limit-times") return LimitTimes(argc - 1, argv + 1);
    // The commands checked here count their own name in argc: 3 means two operands. With a wrong
    // count no branch matches and the call ends in Usage.
    if (command == "engine-dates" && argc == 3)
        return EngineDatesTaken(argv[1], static_cast<unsigned>(std::atoi(argv[2])));
    if (command == "limit-read64k" && argc == 2) return LimitRead64k(argv[1]);
    if (command == "engine-names") return EngineNames(argc - 1, argv + 1);
    if (command == "limit-names") return LimitNames(argc - 1, argv + 1);
    if (command == "make-undo-journal" && argc == 3)
        return MakeUndoJournal(argv[1], std::atoll(argv[2]));
    // The last operand becomes a flag: the word "journal" gives true, any other word false.
    if (command == "undo-offered" && argc == 4)
        return CheckUndoOffered(argv[1], std::atoi(argv[2]), std::string(argv[3]) == "journal");
    return Usage(argv[0]);
}

}  // namespace rivenor::bench
