// rename and normalize: the window's rename run, its preview as the dry run.

#include <algorithm>
#include <array>
#include <optional>

#include "cli/arguments.h"
#include "cli/cli_host.h"
#include "cli/commands.h"
#include "cli/report.h"
#include "cli/terminal_run.h"
#include "common/strings.h"
#include "rename/rename_checks.h"
#include "rename/rename_preview.h"
#include "rename/rename_run.h"
#include "rename/rename_targets.h"
#include "rename/renames.h"

namespace rivenor::cli {

namespace {

// Shared by rename and normalize, after the rule's own options.
constexpr OptionSpec kExtOption{"ext", 0, "EXT", "拡張子が EXT のファイルだけを対象にします。"};
constexpr OptionSpec kLogOption{"log", 0, "",
                                "フォルダに変換ログ rivenor.log を出力します（-x のとき）。"};

constexpr std::array kRenameOptions{
    OptionSpec{"replace", 0, "TEXT", "規則 置換: TEXT を --with の文字列に置き換えます。"},
    OptionSpec{"with", 0, "TEXT", "置換後の文字列（省略すると TEXT を削除します）。"},
    OptionSpec{"extension-only", 0, "", "置換を拡張子の中で行います。"},
    OptionSpec{"add", 0, "TEXT", "規則 追加: 名前の先頭に TEXT を付けます。"},
    OptionSpec{"end", 0, "", "TEXT を名前の末尾（拡張子の前）に付けます。"},
    OptionSpec{"number", 0, "PREFIX", "規則 連番: PREFIX と連番の名前にします。"},
    OptionSpec{"digits", 0, "N", "連番の桁数。"},
    OptionSpec{"reverse", 0, "", "規則 逆順: 名前を逆の順番に付け直します。"},
    OptionSpec{"delete-before", 0, "TEXT", "規則 削除: 区切り TEXT より前を削除します。"},
    OptionSpec{"delete-after", 0, "TEXT", "規則 削除: 区切り TEXT より後を削除します。"},
    OptionSpec{"keep-delimiter", 0, "", "区切り文字列は残します（既定では一緒に削除）。"},
    OptionSpec{"delete-first", 0, "N", "規則 削除: 名前の先頭 N 文字を削除します。"},
    OptionSpec{"delete-last", 0, "N", "規則 削除: 名前の末尾 N 文字を削除します。"},
    kExtOption,
    kLogOption,
    kExecuteOption,
    kJsonOption,
    kHelpOption,
};
constexpr std::array kNormalizeOptions{kExtOption, kLogOption, kExecuteOption, kJsonOption,
                                       kHelpOption};

constexpr char kRenameSynopsis[] = "rivenor-cli rename RULE [OPTIONS] FOLDER [FILE...]";
constexpr char kRenameSummary[] =
    "FOLDER のファイル（FILE を指定すればそれらだけ）の名前を、RULE の一つの規則で\n"
    "変換します。RULE は --replace, --add, --number, --reverse, --delete-before,\n"
    "--delete-after, --delete-first, --delete-last のどれか一つです。既存のファイルを\n"
    "上書きすることはありません。-x を付けない限り変換の予定を表示するだけです。";
constexpr char kNormalizeSynopsis[] = "rivenor-cli normalize [OPTIONS] FOLDER [FILE...]";
constexpr char kNormalizeSummary[] =
    "FOLDER のファイル名を Unicode の正規化形式 NFC に揃えます（名前の正規化）。\n"
    "-x を付けない限り変換の予定を表示するだけです。";

std::u16string Text(const ParsedArguments& parsed, std::string_view name) {
    return DecodeUtf8Escaped(parsed.Value(name).value_or(""));
}

// The rule's options as the window's controls would hold them.
std::optional<std::string> ReadRule(const ParsedArguments& parsed, RenameOptions& options) {
    const int rules = parsed.CountOf({"replace", "add", "number", "reverse", "delete-before",
                                      "delete-after", "delete-first", "delete-last"});
    if (rules != 1) return "規則のオプションを一つだけ指定して下さい。";
    if (parsed.Has("replace")) {
        options.Rule = RenameRule::Replace;
        options.TargetText = Text(parsed, "replace");
        options.ReplacementText = Text(parsed, "with");
        options.ExtensionScope =
            parsed.Has("extension-only") ? NamePart::Extension : NamePart::Base;
    } else if (parsed.Has("add")) {
        options.Rule = RenameRule::Add;
        options.TargetText = Text(parsed, "add");
        options.AddPosition = parsed.Has("end") ? AddAt::End : AddAt::Front;
    } else if (parsed.Has("number")) {
        options.Rule = RenameRule::Renumber;
        options.TargetText = Text(parsed, "number");
        options.DigitsText = Text(parsed, "digits");
    } else if (parsed.Has("reverse")) {
        options.Rule = RenameRule::Reverse;
    } else {
        options.Rule = RenameRule::DeletePart;
        const bool byCount = parsed.Has("delete-first") || parsed.Has("delete-last");
        options.DeleteBy = byCount ? DeleteMeasure::Count : DeleteMeasure::Delimiter;
        const bool before = parsed.Has("delete-before") || parsed.Has("delete-first");
        options.DeleteSide = before ? PartSide::Before : PartSide::After;
        options.DeleteText = Text(parsed, before ? (byCount ? "delete-first" : "delete-before")
                                                 : (byCount ? "delete-last" : "delete-after"));
        options.IncludeDelimiter = !parsed.Has("keep-delimiter");
    }
    if (!parsed.Has("replace") && (parsed.Has("with") || parsed.Has("extension-only")))
        return "--with と --extension-only は --replace と共に指定して下さい。";
    if (!parsed.Has("add") && parsed.Has("end")) return "--end は --add と共に指定して下さい。";
    if (!parsed.Has("number") && parsed.Has("digits"))
        return "--digits は --number と共に指定して下さい。";
    if (parsed.Has("keep-delimiter") && !parsed.Has("delete-before") && !parsed.Has("delete-after"))
        return "--keep-delimiter は --delete-before か --delete-after と共に指定して下さい。";
    return std::nullopt;
}

// FILE... as the window's selection: names in the folder, in the file list's order. A
// path is taken when it lies directly in the folder (as a shell's glob gives it).
std::optional<std::string> ReadSelection(const ParsedArguments& parsed, RenameOptions& options) {
    std::vector<std::u16string> names;
    for (std::size_t i = 1; i < parsed.operands.size(); ++i) {
        std::u16string name = DecodeUtf8Escaped(parsed.operands[i]);
        if (name.find(u'/') != std::u16string::npos) {
            const std::u16string path = AbsolutePath(parsed.operands[i]);
            const std::size_t slash = path.rfind(u'/');
            if (path.substr(0, slash + 1) != options.Folder)
                return "'" + parsed.operands[i] + "' は FOLDER の直下のファイルではありません。";
            name = path.substr(slash + 1);
        }
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), ListNameLess);
    for (std::u16string& name : names) options.FileEntries.push_back({std::move(name), true});
    return std::nullopt;
}

std::string ReasonKey(RenameOutcome outcome) {
    switch (outcome) {
        case RenameOutcome::Renamed:
        case RenameOutcome::Unchanged:
            return "";
        case RenameOutcome::TakenByOther:
            return "taken-by-other";
        case RenameOutcome::TakenByWaiting:
            return "taken-by-waiting";
        case RenameOutcome::TakenByRenamed:
            return "taken-by-renamed";
        case RenameOutcome::InvalidName:
            return "invalid-name";
        case RenameOutcome::NameTooLong:
            return "name-too-long";
        case RenameOutcome::NoFile:
            return "no-file";
        case RenameOutcome::LogInUse:
            return "log-in-use";
        case RenameOutcome::ParkingFailed:
            return "parking-failed";
        case RenameOutcome::NotParked:
            return "not-parked";
        case RenameOutcome::Undecodable:
            return "undecodable";
        case RenameOutcome::Failed:
            return "failed";
    }
    return "failed";
}

void AddRows(Report& report, const RenameReport& result) {
    for (const TargetOutcome& target : result.Targets) {
        ResultRow row;
        row.Old = target.OldName;
        row.New = target.NewName;
        row.Outcome = target.Outcome == RenameOutcome::Renamed     ? "renamed"
                      : target.Outcome == RenameOutcome::Unchanged ? "unchanged"
                                                                   : "failed";
        row.Reason = BecomesHidden(target) ? "hidden" : ReasonKey(target.Outcome);
        row.Text = std::u16string(PreviewOutcomeText(target));
        report.Add(std::move(row));
    }
}

int Finish(const Report& report, const std::vector<std::u16string>& lines, bool dryRun,
           const PreviewCounts& counts, bool stopped, int exitCode) {
    report.PrintRows();
    JsonObject summary = SummaryObject();
    summary.Add("dryRun", dryRun).Add("renamed", std::int64_t{counts.Renamed});
    summary.Add("unchanged", std::int64_t{counts.Unchanged});
    summary.Add("failed", std::int64_t{counts.Failed}).Add("hidden", std::int64_t{counts.Hidden});
    summary.Add("stopped", stopped).Add("exitCode", std::int64_t{exitCode});
    report.PrintSummary(lines, std::move(summary));
    return exitCode;
}

int RunRenameCommand(std::string_view command, std::span<char* const> args, bool normalize) {
    const std::span<const OptionSpec> specs = normalize
                                                  ? std::span<const OptionSpec>(kNormalizeOptions)
                                                  : std::span<const OptionSpec>(kRenameOptions);
    const ParsedArguments parsed = ParseArguments(args, specs);
    if (!parsed.error.empty()) return UsageError(command, parsed.error);
    if (parsed.Has("help")) {
        return PrintHelp(normalize ? HelpText(kNormalizeSynopsis, kNormalizeSummary, specs)
                                   : HelpText(kRenameSynopsis, kRenameSummary, specs));
    }
    if (parsed.operands.empty()) return UsageError(command, "FOLDER を指定して下さい。");

    RenameOptions options;
    options.Folder = AbsoluteFolder(parsed.operands.front());
    options.WriteLog = parsed.Has("log");
    options.ExtensionFilter = Text(parsed, "ext");
    if (normalize) {
        options.Rule = RenameRule::Normalize;
    } else if (auto error = ReadRule(parsed, options)) {
        return UsageError(command, *error);
    }
    if (auto error = ReadSelection(parsed, options)) return UsageError(command, *error);

    const bool dryRun = !parsed.Has("execute");
    Report report(parsed.Has("json"));
    CliHost host;
    // The inputs' checks first, as the window makes them before anything else.
    {
        RenameOptions checked = options;
        if (!CheckedSelection(checked, host)) {
            if (host.Showed(NothingMatchedText(checked.ExtensionFilter)))
                return Finish(report, {}, dryRun, {}, false, kExitDone);
            return kExitUsage;
        }
    }
    if (CheckFolderPresent(options.Folder, host) != RunStatus::Done) return kExitRefused;

    TerminalRun run;
    if (dryRun) {
        RenamePreview preview;
        const RunStatus status = PreviewRename(options, host, preview);
        if (run.Stopped()) return kExitStopped;
        if (status != RunStatus::Done) {
            if (host.Showed(NothingMatchedText(options.ExtensionFilter)))
                return Finish(report, {}, dryRun, {}, false, kExitDone);
            return kExitRefused;
        }
        AddRows(report, preview.Report);
        const PreviewCounts counts = CountOutcomes(preview.Report);
        std::vector<std::u16string> lines = PreviewSummaryLines(counts);
        int exitCode = counts.Failed > 0 ? kExitFailed : kExitDone;
        if (!preview.Refusal.empty()) {
            PrintError(preview.Refusal);
            lines.push_back(preview.Refusal);
            exitCode = kExitRefused;
        }
        return Finish(report, lines, dryRun, counts, false, exitCode);
    }

    RenameReport result;
    const RunStatus status = RunRename(options, host, &result, StartQuestion::Skip, nullptr, run);
    run.ClearLine();
    const bool stopped = run.Stopped() && status == RunStatus::Stopped;
    if (status != RunStatus::Done && !stopped) {
        if (host.Showed(NothingMatchedText(options.ExtensionFilter)))
            return Finish(report, {}, dryRun, {}, false, kExitDone);
        return kExitRefused;
    }
    AddRows(report, result);
    PreviewCounts counts = CountOutcomes(result);
    counts.Renamed = result.Counts.ConvertedCount;
    counts.Failed = result.Counts.FailedCount;
    counts.Hidden = result.Counts.HiddenCount;
    const int exitCode = stopped ? kExitStopped : counts.Failed > 0 ? kExitFailed : kExitDone;
    return Finish(report, host.NoticeLines(), dryRun, counts, stopped, exitCode);
}

}  // namespace

int RenameCommand(std::span<char* const> args) { return RunRenameCommand("rename", args, false); }

int NormalizeCommand(std::span<char* const> args) {
    return RunRenameCommand("normalize", args, true);
}

}  // namespace rivenor::cli
