// times: the timestamp page's change. A folder's contents as a batch (一括変更), a file
// alone (個別変更); the dry run lists the batch's own plan (PlanTimestamps), so that it
// shows what the run does.

#include <array>
#include <chrono>
#include <optional>

#include "cli/arguments.h"
#include "cli/cli_host.h"
#include "cli/commands.h"
#include "cli/report.h"
#include "cli/terminal_run.h"
#include "common/strings.h"
#include "platform/file_system.h"
#include "platform/file_times.h"
#include "platform/process.h"
#include "timestamp/date_time_text.h"
#include "timestamp/time_source.h"
#include "timestamp/times_plan.h"
#include "timestamp/timestamp_engine.h"

namespace rivenor::cli {

namespace {

constexpr char16_t kNoKindChecked[] =
    u"作成日時・更新日時のいずれか、または両方にチェックを入れて下さい。";
constexpr char16_t kInvalidDateTime[] = u"指定された日時が正しくありません。";
constexpr char16_t kCreationNotSupported[] = u"このシステムでは作成日時を変更出来ません。";
constexpr char16_t kShiftUnreadable[] =
    u"ずらす時間は ±[日 ]時:分:秒 の形で入力して下さい。（例: -01:00:00、+2 00:00:00）";
constexpr char16_t kNoReferenceFile[] = u"基準ファイルを指定して下さい。";

// --modified and --created may go together, while --from and --shift each stand alone;
// TimesCommand checks that, the table does not.
constexpr std::array kTimesOptions{
    OptionRule{"modified", 0, "DATETIME", "更新日時を DATETIME にします。"},
    OptionRule{"created", 0, "DATETIME", "作成日時を DATETIME にします。"},
    OptionRule{"from", 0, "taken|name|file:REF",
               "更新日時を各ファイルの撮影日時、名前の中の日時、基準ファイル REF の日時にします。"},
    OptionRule{"shift", 0, "±[D ]HH:MM:SS", "更新日時を各ファイルの日時からずらします。"},
    OptionRule{"subfolders", 0, "", "サブ フォルダも対象にします（フォルダの一括変更）。"},
    OptionRule{"folders", 0, "", "フォルダの日時も変更します（フォルダの一括変更）。"},
    kExecuteOption,
    kJsonOption,
    kHelpOption,
};
constexpr char kTimesSynopsis[] = "rivenor-cli times [OPTIONS] PATH...";
constexpr char kTimesSummary[] =
    "PATH がフォルダならその中のファイル（一括変更）、ファイルならそのファイルだけ\n"
    "（個別変更）の日時を変更します。DATETIME は ISO 8601 の形（2024-07-05T09:03:00、\n"
    "2024-07-05 09:03、2024/07/05 9:03:00）で、地方時か、+09:00 や Z の時差付きです。\n"
    "-x を付けない限り変更の予定を表示するだけです。";

// Reads exactly as many digits as asked and moves at past them; -1 means too few or another
// character. With two asked, "09" gives 9 and "9:" gives -1.
int Number(std::string_view text, std::size_t& at, std::size_t digits) {
    int value = 0;
    for (std::size_t i = 0; i < digits; ++i, ++at) {
        if (at >= text.size() || text[at] < '0' || text[at] > '9') return -1;
        value = value * 10 + (text[at] - '0');
    }
    return value;
}

// Digits up to a separator (one or two of them, as "2024/7/5 9:03" has).
int ShortNumber(std::string_view text, std::size_t& at) {
    // Stops after two digits and leaves a third for the caller's separator check: in 2024/123/1
    // the month reads as 12 and the 3 is refused. No digit at all gives -1.
    const std::size_t from = at;
    int value = 0;
    while (at < text.size() && at - from < 2 && text[at] >= '0' && text[at] <= '9')
        value = value * 10 + (text[at++] - '0');
    return at == from ? -1 : value;
}

// ISO 8601 local time or with an offset, as local time; nothing for a text that is none.
std::optional<platform::LocalDateTime> ParseDateTime(std::string_view text) {
    platform::LocalDateTime value;
    std::size_t at = 0;
    value.year = Number(text, at, 4);
    // The year needs four digits, and its separator is kept, so 2024-07/05 with mixed ones is
    // refused.
    if (value.year < 0 || at >= text.size() || (text[at] != '-' && text[at] != '/')) return {};
    const char dateSeparator = text[at++];
    value.month = ShortNumber(text, at);
    if (value.month < 0 || at >= text.size() || text[at++] != dateSeparator) return {};
    value.day = ShortNumber(text, at);
    if (value.day < 0) return {};
    std::optional<int> offsetMinutes;
    if (at < text.size()) {
        if (text[at] != 'T' && text[at] != ' ') return {};
        ++at;
        value.hour = ShortNumber(text, at);
        if (value.hour < 0 || at >= text.size() || text[at++] != ':') return {};
        value.minute = Number(text, at, 2);
        if (value.minute < 0) return {};
        if (at < text.size() && text[at] == ':') {
            ++at;
            value.second = Number(text, at, 2);
            if (value.second < 0) return {};
        }
        if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) {
            offsetMinutes = 0;
            ++at;
        } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            // The sign covers hours and minutes together and the colon is optional: +09:00 and
            // +0900 both give 540, -03:30 gives -210.
            const int sign = text[at++] == '-' ? -1 : 1;
            const int hours = Number(text, at, 2);
            if (at < text.size() && text[at] == ':') ++at;
            const int minutes = Number(text, at, 2);
            if (hours < 0 || minutes < 0 || hours > 23 || minutes > 59) return {};
            offsetMinutes = sign * (hours * 60 + minutes);
        }
    }
    // Anything left over, such as a second offset or a trailing space, makes the whole text
    // invalid.
    if (at != text.size()) return {};
    using namespace std::chrono;
    // Catches days the month does not have, such as 2023-02-29. The parts are not negative by now,
    // so the time of day needs upper bounds alone; a leap second, 60, is refused.
    const year_month_day date{year(value.year), month(static_cast<unsigned>(value.month)),
                              day(static_cast<unsigned>(value.day))};
    if (!date.ok() || value.hour > 23 || value.minute > 59 || value.second > 59) return {};
    if (!offsetMinutes) {
        if (!platform::LocalToFileTime(value)) return {};  // a time the clocks skip
        return value;
    }
    // Seconds since 1970 in UTC: the written time taken as UTC, less its offset.
    // 2024-07-05T09:03+09:00 takes 540 minutes off and becomes 00:03 UTC, which is then turned
    // into this machine's local time.
    const std::int64_t seconds = sys_days(date).time_since_epoch().count() * 86400 +
                                 value.hour * 3600 + value.minute * 60 + value.second -
                                 std::int64_t{*offsetMinutes} * 60;
    return platform::FileTimeToLocal(platform::FileTimeFromUnix(seconds));
}

// The times a row shows, limited to the kinds the request sets. With current they are read from
// the file, without it they are the picked ones, converted to a file time and back; a time that
// cannot be read or converted shows as 不明.
std::u16string TimesText(const std::u16string& path, const TimestampRequest& request,
                         bool current) {
    std::u16string text;
    const auto add = [&text](std::u16string_view label, std::optional<platform::FileTime> time) {
        if (!text.empty()) text += u"  ";
        const auto local = time ? platform::FileTimeToLocal(*time) : std::nullopt;
        text += std::u16string(label) + (local ? FormatDateTime(*local) : u"不明");
    };
    platform::FileTimes times;
    const bool read = current && platform::ReadFileTimes(path, request.OpenFlags, times).ok();
    if (request.SetCreation) {
        add(u"作成日時 = ", !current ? platform::LocalToFileTime(request.CreationLocal)
                            : read   ? times.creation
                                     : std::nullopt);
    }
    if (request.SetLastWrite) {
        add(u"更新日時 = ", !current ? platform::LocalToFileTime(request.LastWriteLocal)
                            : read   ? std::optional(times.lastWrite)
                                     : std::nullopt);
    }
    return text;
}

// The dry run's row for a file given alone; folder contents go through AddPlanRows instead. The
// outcome starts as "change" and is taken back if the source yields no time.
void AddPlannedRow(Report& report, const std::u16string& path, const TimestampRequest& request,
                   const TimeSourceInputs& inputs) {
    ResultRow row;
    row.Path = path;
    row.Old = TimesText(path, request, true);
    row.Outcome = "change";
    row.Text = u"変更";
    if (request.Source == TimeSource::Picked) {
        row.New = TimesText(path, request, false);
    } else {
        // The batch's own computation of each object's times.
        const ObjectNewTimes times = NewTimesFor(inputs, path, request.OpenFlags);
        const auto local =
            times.LastWrite ? platform::FileTimeToLocal(*times.LastWrite) : std::nullopt;
        // Both are needed: a time that was found but cannot be shown as local time also counts as
        // unchanged.
        if (times.Found() && local) {
            row.New = u"更新日時 = " + FormatDateTime(*local);
        } else {
            row.New = row.Old;
            row.Outcome = "unchanged";
            row.Reason = "no-times";
            row.Text = NoTimesReasonText(times.Reason);
        }
    }
    report.Add(std::move(row));
}

// The planned kinds of `times` as a row shows them: "作成日時 = …  更新日時 = …".
std::u16string PlannedText(const TimestampRequest& request,
                           const std::optional<platform::FileTime>& creation,
                           const std::optional<platform::FileTime>& lastWrite) {
    // Formats times already in hand, where TimesText reads the file itself; the wording has to
    // match it, since both kinds of row can stand in one table.
    std::u16string text;
    const auto add = [&text](std::u16string_view label, std::optional<platform::FileTime> time) {
        if (!text.empty()) text += u"  ";
        const auto local = time ? platform::FileTimeToLocal(*time) : std::nullopt;
        text += std::u16string(label) + (local ? FormatDateTime(*local) : u"不明");
    };
    if (request.SetCreation) add(u"作成日時 = ", creation);
    if (request.SetLastWrite) add(u"更新日時 = ", lastWrite);
    return text;
}

// Each target of the batch's plan: its times now and those it gets, or why it gets none.
void AddPlanRows(Report& report, const TimestampRequest& request, const TimesPlan& plan) {
    for (std::size_t i = 0; i < plan.Entries.size(); ++i) {
        const PlanEntry& entry = plan.Entries[i];
        ResultRow row;
        row.Path = plan.PathOf(i);
        // A left link or an unreadable entry has no times to show, and States may be shorter than
        // Entries; in both cases the old column reads 不明.
        const bool known = i < plan.States.size() && entry.Outcome != PlanOutcome::LinkLeft &&
                           entry.Outcome != PlanOutcome::Unreadable;
        row.Old =
            known ? PlannedText(request, plan.States[i].Now.creation, plan.States[i].Now.lastWrite)
                  : PlannedText(request, std::nullopt, std::nullopt);
        switch (entry.Outcome) {
            case PlanOutcome::Changes: {
                // Takes the old times from plan.States[i], so the plan must hold a state for this
                // entry; TimesCommand sets KeepStates before planning.
                const PlannedTimes next = entry.New();
                // A kind the plan keeps stays as it is.
                row.New = PlannedText(
                    request, next.creation ? next.creation : plan.States[i].Now.creation,
                    next.lastWrite ? next.lastWrite : std::optional(plan.States[i].Now.lastWrite));
                row.Outcome = "change";
                row.Text = u"変更";
                break;
            }
            case PlanOutcome::NoDate:
                // Unchanged, not failed: these rows end up in NoTimes and do not affect the exit
                // code.
                row.New = row.Old;
                row.Outcome = "unchanged";
                row.Reason = "no-times";
                row.Text = PlanOutcomeText(entry);
                break;
            case PlanOutcome::Unreadable:
            case PlanOutcome::LinkLeft:
                // Counted as failed by TimesCommand, so one such entry is enough for kExitFailed,
                // unless a stop or a refusal outranks it.
                row.New = row.Old;
                row.Outcome = "failed";
                row.Reason = entry.Outcome == PlanOutcome::LinkLeft ? "link" : "unreadable";
                row.Text = PlanOutcomeText(entry);
                break;
        }
        report.Add(std::move(row));
    }
}

}  // namespace

// Reads the options into one base request, copies it for each PATH, then plans or applies the
// copies and prints the result. The checks on options and paths come before the first change, so a
// bad argument leaves the files as they were; folders are then handled one by one and the single
// files after them.
int TimesCommand(std::span<char* const> args) {
    const ParsedArguments parsed = ParseArguments(args, kTimesOptions);
    if (!parsed.error.empty()) return UsageError("times", parsed.error);
    if (parsed.Has("help"))
        return PrintHelp(HelpText(kTimesSynopsis, kTimesSummary, kTimesOptions));
    if (parsed.operands.empty()) return UsageError("times", "PATH を指定して下さい。");

    TimestampRequest base;
    base.SetCreation = parsed.Has("created");
    base.SetLastWrite = parsed.Has("modified");
    base.IncludeSubfolders = parsed.Has("subfolders");
    base.IncludeFolders = parsed.Has("folders");
    // As the window sets it: where folders can be opened, their times can be set.
    base.OpenFlags = platform::GetPlatformId() < 2 ? 0 : platform::kOpenFolderFlag;
    // Each object's own times: from its date taken, its name, a reference file, or moved.
    if (parsed.Has("from") || parsed.Has("shift")) {
        // Exactly one of the four once --from or --shift is there: --shift with --created counts 2
        // and is refused. The pair --modified and --created does not come through here.
        if (parsed.CountOf({"from", "shift", "modified", "created"}) != 1)
            return UsageError(
                "times", "--from、--shift、--modified/--created はどれか一つを指定して下さい。");
        // These sources change the modified time alone; without this the check for no kind below
        // would refuse them.
        base.SetLastWrite = true;
        if (const auto shift = parsed.Value("shift")) {
            const auto seconds = ParseTimeShift(DecodeUtf8Escaped(*shift));
            if (!seconds) {
                PrintError(kShiftUnreadable);
                return kExitUsage;
            }
            base.Source = TimeSource::Shift;
            base.ShiftSeconds = *seconds;
        } else {
            // The value is there: this branch is reached with --from or --shift given, and --shift
            // is ruled out.
            const std::string from = *parsed.Value("from");
            if (from == "taken") {
                base.Source = TimeSource::DateTaken;
            } else if (from == "name") {
                base.Source = TimeSource::NameDate;
            } else if (from.starts_with("file:")) {
                // file: is five characters long, so a size of 5 means the path is missing;
                // substr(5) below takes the rest.
                if (from.size() == 5) {
                    PrintError(kNoReferenceFile);
                    return kExitUsage;
                }
                base.Source = TimeSource::ReferenceFile;
                base.ReferencePath = AbsolutePath(from.substr(5));
            } else {
                return UsageError("times",
                                  "--from には taken、name、file:REF のどれかを指定して下さい。");
            }
            if (!TimeSourceAvailable(base.Source)) {
                PrintError(u"このシステムでは撮影日時を読み取れません。");
                return kExitRefused;
            }
        }
    }
    if (!base.SetCreation && !base.SetLastWrite) {
        PrintError(kNoKindChecked);
        return kExitUsage;
    }
    if (base.SetCreation && !platform::CanSetCreationTime()) {
        PrintError(kCreationNotSupported);
        return kExitRefused;
    }
    for (const auto& [name, field] :
         {std::pair{"created", &base.CreationLocal}, std::pair{"modified", &base.LastWriteLocal}}) {
        // Each time is parsed once into base, so the copies made for the operands share it.
        if (!parsed.Has(name)) continue;
        const auto value = ParseDateTime(*parsed.Value(name));
        if (!value) {
            PrintError(kInvalidDateTime);
            return kExitUsage;
        }
        *field = *value;
    }

    // The folders as batches, in the order given; the files together, as a selection.
    std::vector<TimestampRequest> batches, files;
    for (const std::string& operand : parsed.operands) {
        TimestampRequest request = base;
        request.Target = AbsolutePath(operand);
        // One missing path ends the command before anything is changed, even if the others exist.
        if (!platform::PathExists(request.Target)) {
            PrintError(u"'" + request.Target + u"' が見つかりません。");
            return kExitUsage;
        }
        if (platform::IsFolder(request.Target)) {
            request.Target = AbsoluteFolder(operand);
            request.TargetMode = TimesTarget::FolderContents;
            batches.push_back(std::move(request));
        } else {
            request.TargetMode = TimesTarget::OneObject;
            files.push_back(std::move(request));
        }
    }

    const bool dryRun = !parsed.Has("execute");
    Report report(parsed.Has("json"));
    CliHost host;
    CliTimestampHost timesHost(host);
    TerminalRun run;
    TimestampResult total;
    bool refused = false;
    TimeSourceInputs inputs;
    // Prepares the source once, ahead of both ways. A source that cannot be prepared stops a real
    // run here too, although inputs feeds just the dry run's rows for single files.
    if (!PrepareSource(base, inputs)) {
        PrintError(u"基準ファイルの日時が読み取れません。");
        return kExitRefused;
    }
    if (dryRun) {
        for (const TimestampRequest& request : batches) {
            // The plan the run makes, with the same messages.
            TimestampRequest planning = request;
            TimesPlan plan;
            plan.KeepStates = true;
            const RunStatus planned = PlanTimestamps(planning, timesHost, run, plan);
            // A stop ends the planning of further folders, a failure marks the command as refused
            // and goes on to the next one, and rows are added for a finished plan.
            if (planned == RunStatus::Stopped) break;
            if (planned == RunStatus::Failed) refused = true;
            if (planned != RunStatus::Done) continue;
            AddPlanRows(report, planning, plan);
            // Unread folders are carried into total, where they lead to kExitFailed even if no row
            // failed.
            total.Unread.count += plan.Lists.Unread.count;
        }
        for (const TimestampRequest& request : files)
            AddPlannedRow(report, request.Target, request, inputs);
        // What the run would count, so that the dry run ends as the run does.
        total.Failed = static_cast<std::int32_t>(report.CountOf("failed"));
        total.NoTimes = static_cast<std::int32_t>(report.CountOf("unchanged"));
        run.ClearLine();
    } else {
        for (const TimestampRequest& request : batches) {
            const TimestampResult result = ApplyTimestamps(request, timesHost, run);
            // Kept apart from total, since a later folder that goes well must not hide an earlier
            // refusal.
            refused = refused || result.Status == RunStatus::Failed;
            if (const auto message = TimestampResultMessage(result, false))
                host.ShowMessage(*message);
            total += result;
            // NotStored ends the series like a stop: the remaining folders, and the single files
            // below, are left untouched.
            if (result.Status == RunStatus::Stopped || result.NotStored) break;
        }
        if (!files.empty() && !run.Stopped() && !total.NotStored) {
            const TimestampResult result = ApplyTimestampsToEach(files, timesHost, run);
            if (const auto message = TimestampResultMessage(result, files.size() == 1))
                host.ShowMessage(*message);
            total += result;
        }
        // The caption has to be gone before stdout is written, as both may share the terminal.
        run.ClearLine();
    }

    // Asked once, so that the lines, the exit code and the summary agree even if a signal arrives
    // while they are made.
    const bool stopped = run.Stopped();
    report.PrintRows();
    std::vector<std::u16string> lines = host.NoticeLines();
    // A stopped dry run may have counted just part of the targets, so its totals are left out and
    // the host's notices stand alone.
    if (dryRun && !stopped) {
        lines.push_back(FormatDecimal(report.CountOf("change")) + u"件の日時を変更します。");
        if (const std::int64_t left = report.CountOf("unchanged"); left > 0)
            lines.push_back(FormatDecimal(left) + u"件は日時が得られないため、変更しません。");
        if (total.Failed > 0)
            lines.push_back(FormatDecimal(total.Failed) + u"件は変更出来ません。");
    }
    const bool failed = total.Failed > 0 || total.NotStored || !total.Unread.empty();
    // The first that holds wins: a stop outranks a refusal, and a refusal outranks failed targets
    // or unread folders.
    const int exitCode = stopped   ? kExitStopped
                         : refused ? kExitRefused
                         : failed  ? kExitFailed
                                   : kExitDone;
    JsonObject summary = SummaryObject();
    // changed comes from the results of a real run. A dry run adds nothing to it; the number it
    // plans is in the messages.
    summary.Add("dryRun", dryRun).Add("changed", std::int64_t{total.Changed});
    summary.Add("failed", std::int64_t{total.Failed}).Add("notTried", std::int64_t{total.NotTried});
    summary.Add("noTimes", std::int64_t{total.NoTimes});
    summary.Add("unreadFolders", total.Unread.count);
    summary.Add("stopped", stopped).Add("exitCode", std::int64_t{exitCode});
    report.PrintSummary(lines, std::move(summary));
    return exitCode;
}

}  // namespace rivenor::cli
