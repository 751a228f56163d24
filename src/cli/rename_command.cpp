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
#include "rename/preset_fields.h"
#include "rename/rename_checks.h"
#include "rename/rename_preview.h"
#include "rename/rename_run.h"
#include "rename/rename_targets.h"
#include "rename/renames.h"
#include "settings/rename_presets.h"
#include "settings/settings.h"

namespace rivenor::cli {

namespace {

// Shared by rename and normalize, after the rule's own options.
constexpr OptionRule kExtOption{"ext", 0, "EXT", "拡張子が EXT のファイルだけを対象にします。"};
constexpr OptionRule kLogOption{"log", 0, "",
                                "フォルダに変換ログ rivenor.log を出力します（-x のとき）。"};

// The table does not say which options belong together; ReadRule, ReadNumbering and ReadPreset
// check that after parsing. A new option that depends on a rule needs its check there too.
constexpr std::array kRenameOptions{
    OptionRule{"replace", 0, "TEXT", "規則 置換: TEXT を --with の文字列に置き換えます。"},
    OptionRule{"with", 0, "TEXT", "置換後の文字列（省略すると TEXT を削除します）。"},
    OptionRule{"extension-only", 0, "", "置換を拡張子の中で行います。"},
    OptionRule{"regex", 0, "", "置換の TEXT、削除の区切りを正規表現として扱います。"},
    OptionRule{"add", 0, "TEXT", "規則 追加: 名前の先頭に TEXT を付けます。"},
    OptionRule{"end", 0, "", "TEXT を名前の末尾（拡張子の前）に付けます。"},
    OptionRule{"number", 0, "PREFIX", "規則 連番: PREFIX と連番の名前にします。"},
    OptionRule{"digits", 0, "N", "連番の桁数。"},
    OptionRule{"start", 0, "N", "連番の最初の番号（既定 1）。"},
    OptionRule{"step", 0, "N", "連番の増分（既定 1）。"},
    OptionRule{"free-names", 0, "", "他の対象が持つ新しい名前を先に空けてから付けます。"},
    OptionRule{"reverse", 0, "", "規則 逆順: 名前を逆の順番に付け直します。"},
    OptionRule{"order", 0, "name|natural|modified|size|taken",
               "連番・逆順で対象を並べる順番（既定 name）。"},
    OptionRule{"delete-before", 0, "TEXT", "規則 削除: 区切り TEXT より前を削除します。"},
    OptionRule{"delete-after", 0, "TEXT", "規則 削除: 区切り TEXT より後を削除します。"},
    OptionRule{"keep-delimiter", 0, "", "区切り文字列は残します（既定では一緒に削除）。"},
    OptionRule{"delete-first", 0, "N", "規則 削除: 名前の先頭 N 文字を削除します。"},
    OptionRule{"delete-last", 0, "N", "規則 削除: 名前の末尾 N 文字を削除します。"},
    OptionRule{"preset", 0, "NAME", "ウィンドウで保存したプリセット NAME の規則と入力を使います。"},
    kExtOption,
    kLogOption,
    kExecuteOption,
    kJsonOption,
    kHelpOption,
};
// convert parses with this table as well: its form is an operand, not an option, so it needs
// nothing beyond what normalize takes.
constexpr std::array kNormalizeOptions{kExtOption, kLogOption, kExecuteOption, kJsonOption,
                                       kHelpOption};

constexpr char kConvertSynopsis[] = "rivenor-cli convert FORM [OPTIONS] FOLDER [FILE...]";
constexpr char kConvertSummary[] =
    "FOLDER のファイル名の文字種を変換します（文字種の変換）。FORM は次のどれかです:\n"
    "  half-width       全角英数・記号とスペースを半角に\n"
    "  full-width-kana  半角カタカナを全角に\n"
    "  katakana         ひらがなをカタカナに\n"
    "  hiragana         カタカナをひらがなに\n"
    "  lower / upper    小文字に / 大文字に\n"
    "  lower-extension  拡張子だけ小文字に\n"
    "  nfkc             互換文字を標準の形に（NFKC）\n"
    "  repair-sjis      Shift_JIS のままの名前を UTF-8 に\n"
    "-x を付けない限り変換の予定を表示するだけです。";

// The forms of `convert`, by the names the command line gives them.
constexpr std::pair<std::string_view, CharForm> kForms[] = {
    {"half-width", CharForm::HalfWidthAscii},
    {"full-width-kana", CharForm::FullWidthKana},
    {"katakana", CharForm::HiraganaToKatakana},
    {"hiragana", CharForm::KatakanaToHiragana},
    {"lower", CharForm::Lower},
    {"upper", CharForm::Upper},
    {"lower-extension", CharForm::LowerExtension},
    {"nfkc", CharForm::Nfkc},
    {"repair-sjis", CharForm::ShiftJisRepair}};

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

// An option that was not given reads as empty text, the same as one given with an empty value. So
// --replace abc without --with gets an empty ReplacementText, and the match is removed.
std::u16string Text(const ParsedArguments& parsed, std::string_view name) {
    return DecodeUtf8Escaped(parsed.Value(name).value_or(""));
}

// A preset saved in the window (the settings file's プリセット): its rule and inputs, the
// folder, selection, extension (when given here) and log as this command line says.
std::optional<std::string> ReadPreset(const ParsedArguments& parsed, const std::u16string& name,
                                      RenameOptions& options) {
    if (parsed.CountOf({"replace", "add", "number", "reverse", "delete-before", "delete-after",
                        "delete-first", "delete-last"}) > 0)
        return "--preset と規則のオプションは同時に指定出来ません。";
    // Names have to be equal unit for unit; if two presets share a name, the first one in the
    // loaded order is used.
    for (const RenamePreset& preset : LoadRenamePresets(DefaultSettingsPath())) {
        if (preset.Name != name) continue;
        // options is replaced as a whole below, so what RunRenameCommand has already put there
        // from the command line must be carried over first. ReadSelection runs later and adds the
        // files to the replaced options.
        RenameOptions given = OptionsOfPreset(preset.Fields);
        given.Folder = options.Folder;
        given.WriteLog = options.WriteLog;
        // Without --ext, options.ExtensionFilter is just empty text; copying it regardless would
        // wipe out the filter saved in the preset.
        if (parsed.Has("ext")) given.ExtensionFilter = options.ExtensionFilter;
        options = std::move(given);
        return std::nullopt;
    }
    return "プリセット「" + EncodeUtf8Escaped(name) + "」がありません。";
}

// A number option within its bounds; nothing when absent.
std::optional<std::string> ReadNumber(const ParsedArguments& parsed, std::string_view name,
                                      std::int32_t least, std::int32_t most, std::int32_t& value) {
    // An absent option leaves value untouched, so the default in RenameOptions stays in force.
    const std::optional<std::string> text = parsed.Value(name);
    if (!text) return std::nullopt;
    const std::optional<std::int32_t> number = ParseCount(*text);
    // Both bounds are allowed values. With least 1, as for --step, 0 is refused; with least 0, as
    // for --start, it passes.
    if (!number || *number < least || *number > most) {
        return "--" + std::string(name) + " には " + std::to_string(least) + " から " +
               std::to_string(most) + " までの数を指定して下さい。";
    }
    value = *number;
    return std::nullopt;
}

// 番号と順番: the order of rules 2 and 3, and rule 2's first number, step and freed names.
std::optional<std::string> ReadNumbering(const ParsedArguments& parsed, RenameOptions& options) {
    // Reads options.Rule, so ReadRule must have chosen the rule before it calls this.
    if (const std::optional<std::string> order = parsed.Value("order")) {
        if (!RuleTakesOrder(options.Rule))
            return "--order は --number か --reverse と共に指定して下さい。";
        const std::pair<std::string_view, TargetOrder> orders[] = {
            {"name", TargetOrder::Name},
            {"natural", TargetOrder::Natural},
            {"modified", TargetOrder::Modified},
            {"size", TargetOrder::Size},
            {"taken", TargetOrder::Taken}};
        const auto found = std::find_if(std::begin(orders), std::end(orders),
                                        [&order](const auto& o) { return o.first == *order; });
        if (found == std::end(orders))
            return "--order には name, natural, modified, size, taken のどれかを指定して下さい。";
        options.SortOrder = found->second;
    }
    if (options.Rule != RenameRule::Renumber &&
        (parsed.Has("start") || parsed.Has("step") || parsed.Has("free-names")))
        return "--start, --step, --free-names は --number と共に指定して下さい。";
    if (auto error = ReadNumber(parsed, "start", 0, kLargestStartNumber, options.StartNumber))
        return error;
    if (auto error = ReadNumber(parsed, "step", 1, kLargestNumberStep, options.NumberStep))
        return error;
    options.FreeNamesFirst = parsed.Has("free-names");
    return std::nullopt;
}

// The rule's options as the window's controls would hold them.
std::optional<std::string> ReadRule(const ParsedArguments& parsed, RenameOptions& options) {
    // No rule and two rules are both errors. Past this check exactly one of the eight is present,
    // which the chain below relies on.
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
        // What is left can only be one of the four delete options. They are split along two lines,
        // count or delimiter and before or after: --delete-last 3 gives Count, After and
        // DeleteText "3", while --delete-before _ gives Delimiter, Before and "_".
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
    options.UseRegex = parsed.Has("regex");
    // A pattern makes sense where text is searched for, so --regex with --delete-first 3 or --add
    // is refused.
    if (options.UseRegex && !parsed.Has("replace") && !parsed.Has("delete-before") &&
        !parsed.Has("delete-after"))
        return "--regex は --replace、--delete-before か --delete-after と共に指定して下さい。";
    if (!parsed.Has("add") && parsed.Has("end")) return "--end は --add と共に指定して下さい。";
    if (!parsed.Has("number") && parsed.Has("digits"))
        return "--digits は --number と共に指定して下さい。";
    // ReadNumbering needs the Rule set in the chain above, so this call cannot move ahead of it.
    if (auto error = ReadNumbering(parsed, options)) return error;
    if (parsed.Has("keep-delimiter") && !parsed.Has("delete-before") && !parsed.Has("delete-after"))
        return "--keep-delimiter は --delete-before か --delete-after と共に指定して下さい。";
    return std::nullopt;
}

// FILE... as the window's selection: names in the folder, in the file list's order. A
// path is taken when it lies directly in the folder (as a shell's glob gives it).
std::optional<std::string> ReadSelection(const ParsedArguments& parsed, RenameOptions& options) {
    std::vector<std::u16string> names;
    // Operand 0 is FOLDER. For convert the form has been taken off the list before this, so the
    // same positions hold.
    for (std::size_t i = 1; i < parsed.operands.size(); ++i) {
        std::u16string name = DecodeUtf8Escaped(parsed.operands[i]);
        // A bare name is taken as lying in FOLDER and is not looked up from the working directory;
        // one with a slash is made absolute and must lie in FOLDER.
        if (name.find(u'/') != std::u16string::npos) {
            const std::u16string path = AbsolutePath(parsed.operands[i]);
            const std::size_t slash = path.rfind(u'/');
            // The part up to and including the last slash is compared, so options.Folder has to
            // end in a slash. With Folder /p/a/, the path /p/a/x.jpg leaves x.jpg, while
            // /p/a/b/x.jpg gives /p/a/b/ and is refused.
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

// The words for scripts in the rows' "reason": changing one changes the output that others read.
// There is no default label, so a compiler that checks switches can point at an enumerator added
// later; the return after the switch covers a value outside the list.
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
        // Being hidden goes before the outcome's own key. A renamed target would otherwise have an
        // empty reason, and the row would not show scripts that its new name hides the file.
        row.Reason = BecomesHidden(target) ? "hidden" : ReasonKey(target.Outcome);
        row.Text = std::u16string(PreviewOutcomeText(target));
        report.Add(std::move(row));
    }
}

// Prints the rows, then the summary, and hands back exitCode, so that the code in the JSON summary
// and the one the command returns come from the same value. The std::int64_t{} around the counts
// picks the overload: a plain int converts to std::int64_t and to bool equally well, and the call
// would be ambiguous.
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

// Carries out all three commands: it reads the arguments into RenameOptions, checks the inputs and
// the folder, then either previews or runs the rename, and ends in Finish unless the job is
// refused or a preview is stopped. convert is called with normalize true as well, which gives it
// the normalize options; so wherever both flags are looked at, convert must be tested first.
int RunRenameCommand(std::string_view command, std::span<char* const> args, bool normalize,
                     bool convert = false) {
    const std::span<const OptionRule> rules = normalize
                                                  ? std::span<const OptionRule>(kNormalizeOptions)
                                                  : std::span<const OptionRule>(kRenameOptions);
    const ParsedArguments parsed = ParseArguments(args, rules);
    if (!parsed.error.empty()) return UsageError(command, parsed.error);
    if (parsed.Has("help")) {
        return PrintHelp(convert     ? HelpText(kConvertSynopsis, kConvertSummary, rules)
                         : normalize ? HelpText(kNormalizeSynopsis, kNormalizeSummary, rules)
                                     : HelpText(kRenameSynopsis, kRenameSummary, rules));
    }
    RenameOptions options;
    // A copy that can lose its first operand. For convert lower DIR a.txt the form is taken off
    // and DIR, a.txt remain, which puts FOLDER first for all three commands. Options are still
    // read from parsed.
    ParsedArguments operands = parsed;
    if (convert) {
        if (operands.operands.empty()) return UsageError(command, "FORM を指定して下さい。");
        const std::string form = operands.operands.front();
        const auto found = std::find_if(std::begin(kForms), std::end(kForms),
                                        [&form](const auto& f) { return f.first == form; });
        if (found == std::end(kForms)) return UsageError(command, "不明な FORM です: " + form);
        options.Rule = RenameRule::Convert;
        options.Conversion = found->second;
        operands.operands.erase(operands.operands.begin());
    }
    if (operands.operands.empty()) return UsageError(command, "FOLDER を指定して下さい。");

    // Folder, log and extension come before the preset is read, because ReadPreset carries them
    // over from options.
    options.Folder = AbsoluteFolder(operands.operands.front());
    options.WriteLog = parsed.Has("log");
    options.ExtensionFilter = Text(parsed, "ext");
    // The rule was set with the form above. This empty branch keeps convert, whose normalize is
    // true too, from being turned into Normalize below.
    if (convert) {
    } else if (normalize) {
        options.Rule = RenameRule::Normalize;
    } else if (const auto preset = parsed.Value("preset")) {
        if (auto error = ReadPreset(parsed, DecodeUtf8Escaped(*preset), options))
            return UsageError(command, *error);
    } else if (auto error = ReadRule(parsed, options)) {
        return UsageError(command, *error);
    }
    // Has to follow the rule and preset: ReadPreset replaces options, and entries added earlier
    // would be lost. It also compares paths with options.Folder.
    if (auto error = ReadSelection(operands, options)) return UsageError(command, *error);

    const bool dryRun = !parsed.Has("execute");
    Report report(parsed.Has("json"));
    CliHost host;
    // The inputs' checks first, as the window makes them before anything else.
    {
        // Works on a copy, so whatever the check does to its argument stays out of the options
        // that are previewed or run.
        RenameOptions checked = options;
        if (!CheckedSelection(checked, host)) {
            // Finding nothing to rename is not a failure: the summary is still printed, with empty
            // counts, and the code is kExitDone. Other refused inputs end in kExitUsage. The same
            // test follows the preview and the run.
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
        // The preview is not given run, so a stop asked for meanwhile is noticed here, before rows
        // are printed.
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
        // The rows are still printed when the whole run would be refused; the reason goes to
        // PrintError and into the summary, and kExitRefused takes the place of kExitFailed.
        if (!preview.Refusal.empty()) {
            PrintError(preview.Refusal);
            lines.push_back(preview.Refusal);
            exitCode = kExitRefused;
        }
        return Finish(report, lines, dryRun, counts, false, exitCode);
    }

    RenameReport result;
    const RunStatus status = RunRename(options, host, &result, StartQuestion::Skip, nullptr, run);
    // Takes the progress caption away before the table is printed, or the first row could land
    // behind it on a terminal.
    run.ClearLine();
    // Both are needed: a signal that arrives after the last file leaves status at Done, and such a
    // run counts as finished.
    const bool stopped = run.Stopped() && status == RunStatus::Stopped;
    if (status != RunStatus::Done && !stopped) {
        if (host.Showed(NothingMatchedText(options.ExtensionFilter)))
            return Finish(report, {}, dryRun, {}, false, kExitDone);
        return kExitRefused;
    }
    AddRows(report, result);
    // Unchanged is taken from the rows; the other three are replaced with what the run itself
    // counted.
    PreviewCounts counts = CountOutcomes(result);
    counts.Renamed = result.Counts.ConvertedCount;
    counts.Failed = result.Counts.FailedCount;
    counts.Hidden = result.Counts.HiddenCount;
    const int exitCode = stopped ? kExitStopped : counts.Failed > 0 ? kExitFailed : kExitDone;
    return Finish(report, host.NoticeLines(), dryRun, counts, stopped, exitCode);
}

}  // namespace

int RenameCommand(std::span<char* const> args) { return RunRenameCommand("rename", args, false); }

int ConvertCommand(std::span<char* const> args) {
    return RunRenameCommand("convert", args, true, true);
}

int NormalizeCommand(std::span<char* const> args) {
    return RunRenameCommand("normalize", args, true);
}

}  // namespace rivenor::cli
