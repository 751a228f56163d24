// undo: the window's 元に戻す, the newest change in a folder (a rename run or a timestamp
// batch) taken back.

#include <algorithm>
#include <array>
#include <map>

#include <cstdio>
#include "cli/arguments.h"
#include "cli/cli_host.h"
#include "cli/commands.h"
#include "cli/report.h"
#include "cli/terminal_run.h"

#include "common/strings.h"
#include "platform/change_history.h"
#include "platform/file_system.h"
#include "platform/file_times.h"
#include "rename/rename_journal.h"
#include "rename/rename_undo.h"
#include "timestamp/date_time_text.h"
#include "timestamp/times_undo.h"

namespace rivenor::cli {

namespace {

// Undo and redo share these options through StepCommand; without the execute option both only show
// what they would do.
constexpr std::array kUndoOptions{kExecuteOption, kJsonOption, kHelpOption};
constexpr char kUndoSynopsis[] = "rivenor-cli undo [OPTIONS] FOLDER";
constexpr char kUndoSummary[] =
    "FOLDER で最後に行った変換（ウィンドウでもコマンドでも）を元に戻します。\n"
    "-x を付けない限り元に戻す予定を表示するだけです。";

constexpr char kRedoSynopsis[] = "rivenor-cli redo [OPTIONS] FOLDER";
constexpr char kRedoSummary[] =
    "FOLDER で元に戻した変換を、もう一度行います（やり直し）。\n"
    "-x を付けない限りやり直す予定を表示するだけです。";

// StepCommand looks for this exact text, line breaks included, in the last question asked. If the
// wording of that question changes without this constant, the dry run prints the question itself
// in place of the statement.
constexpr std::u16string_view kQuestionEnd = u"\r\n\r\n元に戻してよろしいですか?";
constexpr std::u16string_view kRedoQuestionEnd = u"\r\n\r\nやり直してよろしいですか?";

// Each file of the journal's finished renames: its name now and the one it had before the
// run, a reverse order's parking followed through.
void AddPlannedRows(Report& report, const std::u16string& folder) {
    // A timestamp batch: each object's times now (the batch's) and those it gets back.
    const std::vector<platform::Change> changes = platform::ReadChanges(folder);
    // The search runs from the back because changes are listed oldest first. Only fully undone
    // changes are passed over, so a partly undone one still counts as the newest.
    const auto newest = std::find_if(changes.rbegin(), changes.rend(), [](const auto& change) {
        return change.State != platform::ChangeState::Undone;
    });
    // A timestamp batch is listed from its own journal and returns here. Everything else, an empty
    // history included, goes on to the rename journal.
    if (newest != changes.rend() && newest->Kind == platform::ChangeKind::Times) {
        // Builds one cell from the times that are present: two are joined by two spaces, none
        // gives an empty cell, and a time that cannot be converted to local time reads 不明.
        const auto text = [](const std::optional<platform::FileTime>& creation,
                             const std::optional<platform::FileTime>& lastWrite) {
            std::u16string shown;
            const auto add = [&shown](std::u16string_view label, platform::FileTime time) {
                if (!shown.empty()) shown += u"  ";
                const auto local = platform::FileTimeToLocal(time);
                shown += std::u16string(label) + (local ? FormatDateTime(*local) : u"不明");
            };
            if (creation) add(u"作成日時 = ", *creation);
            if (lastWrite) add(u"更新日時 = ", *lastWrite);
            return shown;
        };
        const std::u16string root = platform::WithTrailingSeparator(folder);
        for (const TimesChangeLine& line : TimesOfChange(folder, newest->Journal)) {
            ResultRow row;
            row.Path = root + line.Path;
            row.Old = text(line.New.creation, line.New.lastWrite);
            // The New side tells which times the batch set, so an old time is shown only where New
            // has one. If New holds just a last write, the row names no creation time on either
            // side.
            row.New = text(line.New.creation ? line.Old.creation : std::nullopt,
                           line.New.lastWrite ? std::optional(line.Old.lastWrite) : std::nullopt);
            row.Outcome = "restore";
            row.Text = u"元に戻す";
            report.Add(std::move(row));
        }
        return;
    }
    const std::optional<Journal> journal = ReadJournal(folder);
    if (!journal) return;
    std::vector<std::pair<std::u16string, std::u16string>> files;  // original, current
    // Maps the name a file has at this point of the replay to its index in files, so that a later
    // entry starting from that name extends the same file. The entries a→t and t→b thus end as the
    // single pair (a, b).
    std::map<std::u16string, std::size_t> byCurrent;
    for (const JournalEntry& entry : journal->Entries) {
        // Entries that did not finish, or are marked Gone, take no part in the chain.
        if (entry.Outcome != JournalEntry::Result::Done || entry.Gone) continue;
        const auto found = byCurrent.find(entry.From);
        // Taken before emplace_back, so for a file not seen yet it is the position the new element
        // gets.
        std::size_t index = files.size();
        if (found != byCurrent.end()) {
            index = found->second;
            // The file leaves this name with the current entry; a key left behind would tie a
            // later file starting from the same name to the wrong original.
            byCurrent.erase(found);
        } else {
            files.emplace_back(entry.From, u"");
        }
        files[index].second = entry.To;
        byCurrent[entry.To] = index;
    }
    // Listed last file first, the reverse of the order in which the files first appear in the
    // journal.
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        const auto& [original, current] = *it;
        // A file whose chain ended at its original name has nothing to restore, and one no longer
        // found under its current name is left out of the plan.
        if (original == current || !platform::PathExists(folder + current)) continue;
        report.Add({current, original, "restore", "", u"元に戻す", u""});
    }
}

}  // namespace

namespace {

// Runs both commands along one path: step selects the texts and the JSON key and is handed to
// StepHistory, which asks its questions through host and fills counts.
int StepCommand(std::span<char* const> args, HistoryStep step) {
    const bool redo = step == HistoryStep::Redo;
    const char* name = redo ? "redo" : "undo";
    const ParsedArguments parsed = ParseArguments(args, kUndoOptions);
    if (!parsed.error.empty()) return UsageError(name, parsed.error);
    if (parsed.Has("help")) {
        return PrintHelp(redo ? HelpText(kRedoSynopsis, kRedoSummary, kUndoOptions)
                              : HelpText(kUndoSynopsis, kUndoSummary, kUndoOptions));
    }
    if (parsed.operands.size() != 1) return UsageError(name, "FOLDER を一つ指定して下さい。");

    const std::u16string folder = AbsoluteFolder(parsed.operands.front());
    const bool dryRun = !parsed.Has("execute");
    Report report(parsed.Has("json"));
    // The dry run is the undo up to its question, answered No.
    CliHost host(dryRun ? kAnswerNo : kAnswerYes);
    TerminalRun run;
    RenameCounts counts;
    const RunStatus status = StepHistory(folder, step, host, &counts, run);
    run.ClearLine();

    std::vector<std::u16string> lines;
    int exitCode = kExitDone;
    // Declined means the dry run got as far as the question. One that ended earlier takes the
    // other branch and reports its notices and exit code like a real run.
    if (dryRun && status == RunStatus::Declined) {
        // The rows come from the newest change not yet undone, which is not what a redo would
        // bring back, so redo shows only the plan text.
        if (!redo) AddPlannedRows(report, folder);
        std::u16string plan = host.Questions().empty() ? u"" : host.Questions().back();
        const std::u16string_view end = redo ? kRedoQuestionEnd : kQuestionEnd;
        // No one is being asked, so the question becomes a statement. The match includes the blank
        // line before it, so the statement directly follows the preceding text.
        if (const std::size_t at = plan.find(end); at != std::u16string::npos)
            plan.replace(at, end.size(), redo ? u"やり直します。" : u"元に戻します。");
        // Splits at each CRLF. For "a\r\nb", of size 4, it takes "a", goes on from 3, takes "b" up
        // to the end, and from becomes 6, which ends the loop. An empty plan still gives one empty
        // line.
        for (std::size_t from = 0; from <= plan.size();) {
            const std::size_t end = std::min(plan.find(u"\r\n", from), plan.size());
            lines.push_back(plan.substr(from, end - from));
            from = end + 2;
        }
    } else {
        lines = host.NoticeLines();
        const bool stopped = run.Stopped() && status == RunStatus::Stopped;
        // The order decides: a stop requested through run comes first, then a run that stopped
        // otherwise or failed as a whole, then one that finished with single failures.
        exitCode = stopped                                                       ? kExitStopped
                   : status == RunStatus::Stopped || status == RunStatus::Failed ? kExitRefused
                   : counts.FailedCount > 0                                      ? kExitFailed
                                                                                 : kExitDone;
    }
    report.PrintRows();
    JsonObject summary = SummaryObject();
    summary.Add("dryRun", dryRun)
        .Add(redo ? "redone" : "restored", std::int64_t{counts.ConvertedCount});
    summary.Add("failed", std::int64_t{counts.FailedCount});
    // Derived from the exit code, so the two fields cannot disagree.
    summary.Add("stopped", exitCode == kExitStopped).Add("exitCode", std::int64_t{exitCode});
    report.PrintSummary(lines, std::move(summary));
    return exitCode;
}

}  // namespace

int UndoCommand(std::span<char* const> args) { return StepCommand(args, HistoryStep::Undo); }

// Only reads the history, so it offers no execute option, and an empty history still exits with
// kExitDone.
int HistoryCommand(std::span<char* const> args) {
    constexpr std::array kHistoryOptions{kJsonOption, kHelpOption};
    const ParsedArguments parsed = ParseArguments(args, kHistoryOptions);
    if (!parsed.error.empty()) return UsageError("history", parsed.error);
    if (parsed.Has("help")) {
        return PrintHelp(HelpText(
            "rivenor-cli history [OPTIONS] FOLDER",
            "FOLDER で行った変換と日時の変更の履歴を、古いものから表示します。", kHistoryOptions));
    }
    if (parsed.operands.size() != 1) return UsageError("history", "FOLDER を一つ指定して下さい。");
    const std::u16string folder = AbsoluteFolder(parsed.operands.front());
    const std::vector<platform::Change> changes = platform::ReadChanges(folder);
    const bool json = parsed.Has("json");
    for (const platform::Change& change : changes) {
        // Year 0 marks a change whose time is not known.
        const std::u16string when = change.When.year == 0 ? u"不明" : FormatDateTime(change.When);
        const char* kind = change.Kind == platform::ChangeKind::Rename ? "rename" : "times";
        // Any state besides Done and Undone reads as partly undone, here and in stateText below; a
        // new state needs a case in both.
        const char* state = change.State == platform::ChangeState::Done     ? "done"
                            : change.State == platform::ChangeState::Undone ? "undone"
                                                                            : "partly-undone";
        if (json) {
            JsonObject object;
            object.Add("number", static_cast<std::int64_t>(change.Number)).Add("when", when);
            object.Add("kind", kind).Add("objects", change.Objects).Add("state", state);
            object.Add("what", change.What);
            std::puts(object.Text().c_str());
            continue;
        }
        const char16_t* stateText = change.State == platform::ChangeState::Done ? u"実行済み"
                                    : change.State == platform::ChangeState::Undone
                                        ? u"元に戻した"
                                        : u"一部を元に戻した";
        std::u16string line = FormatDecimal(static_cast<std::int64_t>(change.Number)) + u"  " +
                              when + u"  " + stateText;
        // A negative count is omitted from the text, while the JSON object carries it as it is.
        if (change.Objects >= 0) line += u"  " + FormatDecimal(change.Objects) + u"件";
        line += u"  " + VisibleText(change.What);
        std::puts(ForTerminal(line).c_str());
    }
    // JSON output ends with a summary even when there are no changes, giving a count of 0.
    if (json) {
        JsonObject summary = SummaryObject();
        summary.Add("changes", static_cast<std::int64_t>(changes.size()));
        std::puts(summary.Text().c_str());
    } else if (changes.empty()) {
        std::puts("履歴はありません。");
    }
    return kExitDone;
}

int RedoCommand(std::span<char* const> args) { return StepCommand(args, HistoryStep::Redo); }

}  // namespace rivenor::cli
