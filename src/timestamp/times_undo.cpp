/*
 * Takes a timestamp batch back, or carries it out again, from the journal written for it.
 * UndoTimestampBatch and the stepper that RegisterTimesHistory hands to the change history both
 * end in StepTimesChange, which holds the folder, reads the journal and asks the user unless told
 * to be quiet. It then checks each record's object with Look just before setting its times, so
 * objects replaced or given other times since are left alone. The outcome is stored as the
 * change's new state, which decides what NewestTimesChange offers next. The remaining functions
 * turn a journal into lines to show.
 */
#include "timestamp/times_undo.h"

#include <optional>
#include <vector>

#include "common/strings.h"
#include "platform/change_history.h"
#include "platform/file_system.h"
#include "platform/file_times.h"
#include "platform/folder_lock.h"
#include "platform/process.h"
#include "rename/rename_journal.h"
#include "timestamp/date_time_text.h"
#include "timestamp/times_journal.h"

namespace rivenor {

namespace {

// A kind that was not to change (`wanted` empty) matches anything; a wanted time that the object
// does not report matches nothing.
bool SameTime(const std::optional<platform::FileTime>& wanted,
              const std::optional<platform::FileTime>& found) {
    return !wanted || (found && platform::TimeStoredAsGiven(*wanted, *found));
}

// Named from the side of an undo. For a redo StepTimesChange swaps the first two.
enum class Found : std::uint8_t { AsBatchLeftIt, AlreadyOld, Replaced, ChangedSince };

// Where the object of `record` stands: as the batch left it, as it was before (an undo
// left it so, or the batch did not get to it), replaced, or given other times since.
Found Look(const TimesRecord& record, const std::u16string& path, std::uint32_t openFlags) {
    platform::FileIdentity identity;
    platform::FileTimes now;
    // An object that is gone, or whose times cannot be read, counts as replaced too. So does the
    // same file with another size, as its content is no longer what the batch saw.
    if (!platform::GetFileIdentity(path, identity).ok() || !identity.SameFile(record.Identity) ||
        identity.size != record.Identity.size ||
        !platform::ReadFileTimes(path, openFlags, now).ok())
        return Found::Replaced;
    // A file made since may have been given the number of the one removed: its birth time
    // tells them apart where no one can set it (Linux; Windows numbers files for good).
    if (!platform::CanSetCreationTime() && record.Old.creation && now.creation &&
        *record.Old.creation != *now.creation) {
        return Found::Replaced;
    }
    // Asked before the old times: where the batch set a time equal to the old one both tests hold,
    // and this answer wins.
    if (SameTime(record.New.lastWrite, now.lastWrite) &&
        SameTime(record.New.creation, now.creation)) {
        return Found::AsBatchLeftIt;
    }
    // Only the kinds the batch changed are compared; a kind it left alone may have moved on. If
    // the last-write time is old again but the creation time still new, neither test holds and the
    // object is ChangedSince.
    const bool writeOld =
        !record.New.lastWrite || platform::TimeStoredAsGiven(record.Old.lastWrite, now.lastWrite);
    const bool creationOld = !record.New.creation || SameTime(record.Old.creation, now.creation);
    return writeOld && creationOld ? Found::AlreadyOld : Found::ChangedSince;
}

// `stopped` and `again` are whole lines; the others follow a count.
struct StepTexts {
    const char16_t* done;  // "件のファイルの日時を元に戻しました。"
    const char16_t* stoppedAt;  // "件のファイルの日時を元に戻した所で中止しました。"
    const char16_t* stopped;
    const char16_t* failed;
    const char16_t* replaced;
    const char16_t* changedSince;
    const char16_t* notTried;
    const char16_t* again;
};

// Filled by position, so the order must stay that of StepTexts, here and in kRedoTexts.
constexpr StepTexts kUndoTexts{
    u"件のファイルの日時を元に戻しました。",
    u"件のファイルの日時を元に戻した所で中止しました。",
    u"元に戻す処理を中止しました。",
    u"件のファイルの日時を元に戻せませんでした。",
    u"件のファイルは変更後に削除または置き換えられたため、元に戻しませんでした。",
    u"件のファイルは変更後に日時が変わったため、元に戻しませんでした。",
    u"件のファイルは元に戻していません。",
    u"もう一度「元に戻す」を行うと、残りを元に戻します。",
};
constexpr char16_t kNothingToUndo[] = u"元に戻せる日時の変更はありません。";

constexpr StepTexts kRedoTexts{
    u"件のファイルの日時の変更をやり直しました。",
    u"件のファイルの日時の変更をやり直した所で中止しました。",
    u"やり直す処理を中止しました。",
    u"件のファイルの日時の変更をやり直せませんでした。",
    u"件のファイルは元に戻した後に削除または置き換えられたため、やり直しませんでした。",
    u"件のファイルは元に戻した後に日時が変わったため、やり直しませんでした。",
    u"件のファイルはやり直していません。",
    u"もう一度「やり直す」を行うと、残りをやり直します。",
};

// Objects that needed nothing are in no count, so the numbers may add up to less than the batch:
// of 10 records with 3 already old, a full undo reports 7. A stop before the first success gets
// the text without a number, while a finished run does say 0.
std::vector<std::u16string> SummaryLines(const TimesUndoCounts& counts, bool stopped,
                                         const StepTexts& texts) {
    std::vector<std::u16string> lines;
    if (stopped) {
        lines.push_back(counts.Restored > 0 ? FormatDecimal(counts.Restored) + texts.stoppedAt
                                            : std::u16string(texts.stopped));
    } else {
        lines.push_back(FormatDecimal(counts.Restored) + texts.done);
    }
    if (counts.Failed > 0) lines.push_back(FormatDecimal(counts.Failed) + texts.failed);
    if (counts.Replaced > 0) lines.push_back(FormatDecimal(counts.Replaced) + texts.replaced);
    if (counts.ChangedSince > 0)
        lines.push_back(FormatDecimal(counts.ChangedSince) + texts.changedSince);
    if (counts.NotTried > 0) {
        lines.push_back(FormatDecimal(counts.NotTried) + texts.notTried);
        lines.push_back(texts.again);
    }
    return lines;
}

std::u16string JoinLines(const std::vector<std::u16string>& lines) {
    std::u16string text;
    for (const std::u16string& line : lines) {
        if (!text.empty()) text += kCrLf;
        text += line;
    }
    return text;
}

// The newest change of `folder` that is not undone, when it is a timestamp batch.
std::optional<platform::Change> NewestTimesChange(const std::u16string& folder) {
    const std::vector<platform::Change> changes = platform::ReadChanges(folder);
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
        // A partly undone change is not skipped, which is how a second undo finds the rest.
        if (change->State == platform::ChangeState::Undone) continue;
        // A newer change of another kind hides the timestamp batches before it: changes are taken
        // back from the newest on, as a later one may have altered what an earlier journal
        // describes.
        if (change->Kind != platform::ChangeKind::Times) return std::nullopt;
        return *change;
    }
    return std::nullopt;
}

// The history's stepper is given no open flags, so they are chosen here from the platform id.
std::uint32_t BatchOpenFlags() {
    return platform::GetPlatformId() < 2 ? 0 : platform::kOpenFolderFlag;
}

// Takes `change` back (`undo`) or carries it out again, as the header says of an undo; a
// redo gives the batch's new times to each object that is as the undo left it.
RunStatus StepTimesChange(const std::u16string& folder, const platform::Change& change, bool undo,
                          bool quiet, std::uint32_t openFlags, MessageHost& host,
                          TimesUndoCounts* counts, RunControl& run,
                          std::vector<std::u16string>* lines) {
    const StepTexts& texts = undo ? kUndoTexts : kRedoTexts;
    // Only the closing summary can go to `lines`. The question and the refusal are shown through
    // the host even when `lines` is given.
    const auto tell = [&](std::vector<std::u16string> said, MessageIcon icon) {
        if (lines) {
            *lines = std::move(said);
        } else {
            host.ShowMessage(Notice(JoinLines(said), icon));
        }
    };
    // Taken before the journal is read and kept until the new state is stored, so the question,
    // the checks and the writing all refer to the same journal.
    platform::FolderLock lock;
    if (!HoldFolder(lock, folder, host)) return RunStatus::Stopped;
    const std::optional<TimesJournal> journal = ReadTimesJournalAt(change.Journal, folder);
    // A refused journal may have no records either, so Refused is looked at first; such a change
    // must reach the message below and not be forgotten.
    if (!journal || (!journal->Refused && journal->Records.empty())) {
        // A journal cut short, or not this folder's, can never be used: the history goes on
        // to the change before it.
        platform::ForgetChange(folder, change.Number);
        // Nothing is shown here; the caller decides what to say.
        return RunStatus::NothingFound;
    }
    // One bad record stops the whole step before any object is touched. The change stays in the
    // history as it was.
    if (journal->Refused) {
        host.ShowMessage(Notice(std::u16string(undo ? u"元に戻す" : u"やり直す") + u"ための記録「" +
                                    change.Journal +
                                    u"」に、このフォルダのファイルではないものがあるため、" +
                                    (undo ? u"元に戻す" : u"やり直す") +
                                    u"処理は行いません。\r\n記録はそのまま残してあります。",
                                MessageIcon::Error));
        return RunStatus::Failed;
    }
    const auto total = static_cast<std::int32_t>(journal->Records.size());
    const std::u16string root = platform::WithTrailingSeparator(folder);
    if (!quiet) {
        const std::u16string question =
            undo ? u"'" + root + u"' フォルダで最後に行った" + FormatDecimal(total) +
                       u"件の日時の変更を\r\n\r\n元に戻してよろしいですか?"
                 : u"'" + root + u"' フォルダで元に戻した" + FormatDecimal(total) +
                       u"件の日時の変更を\r\n\r\nやり直してよろしいですか?";
        if (host.ShowMessage(Question(question, MessageIcon::Question)) != kAnswerYes)
            return RunStatus::Declined;
    }

    // The progress replaces the caption, so it is kept to be put back at the end.
    const std::u16string caption = run.Caption();
    run.StartProgress(
        [undo](std::int64_t done, std::int64_t all) {
            return undo ? TimesUndoProgressCaption(static_cast<std::int32_t>(done),
                                                   static_cast<std::int32_t>(all))
                        : TimesRedoProgressCaption(static_cast<std::int32_t>(done),
                                                   static_cast<std::int32_t>(all));
        },
        total);
    TimesUndoCounts tally;
    bool stopped = false;
    // No link is followed below the folder, as in the batch.
    platform::VolumeChecks checks;
    // The writer is given a pointer to `checks`, which is declared first and so outlives it.
    platform::FileTimesWriter writer(root, &checks);
    for (std::int32_t i = 0; i < total; ++i) {
        if (run.StopRequested()) {
            stopped = true;
            // The object at i has not been touched yet: a stop at i = 40 of 100 leaves 60 not
            // tried.
            tally.NotTried = total - i;
            break;
        }
        run.Progress(i);
        const TimesRecord& record = journal->Records[static_cast<std::size_t>(i)];
        // `root` ends in a separator and record paths have none in front, so joining them is
        // enough.
        const std::u16string path = root + record.Path;
        Found found = Look(record, path, openFlags);
        // A redo reads the record the other way round: the old times are where it starts.
        if (!undo && found != Found::Replaced && found != Found::ChangedSince)
            found = found == Found::AlreadyOld ? Found::AsBatchLeftIt : Found::AlreadyOld;
        switch (found) {
            // Nothing to write and nothing to count. This lets an undo be repeated after a stop or
            // a failure: what was done the first time passes through here.
            case Found::AlreadyOld:
                break;
            case Found::Replaced:
                ++tally.Replaced;
                break;
            case Found::ChangedSince:
                ++tally.ChangedSince;
                break;
            case Found::AsBatchLeftIt: {
                platform::FileTimeChange times;
                if (undo) {
                    // The last-access time goes back as well. The creation time is left out at
                    // first and added only if the batch changed it.
                    times = {std::nullopt, record.Old.lastAccess, record.Old.lastWrite};
                    if (record.New.creation && platform::CanSetCreationTime())
                        times.creation = record.Old.creation;
                } else {
                    // The journal holds no new last-access time, so a redo gives that field the
                    // new last-write time.
                    times = {std::nullopt, record.New.lastWrite, record.New.lastWrite};
                    if (record.New.creation && platform::CanSetCreationTime())
                        times.creation = record.New.creation;
                }
                // A batch that left the last-write time alone gets neither it nor the last-access
                // time written, in both directions; only a creation time can remain.
                if (!record.New.lastWrite) times.lastAccess = times.lastWrite = std::nullopt;
                if (writer.Set(path, openFlags, times).changed()) {
                    ++tally.Restored;
                } else {
                    ++tally.Failed;
                }
                break;
            }
        }
    }
    if (!stopped) run.FinishProgress(total);
    // The journal stays either way: it is what a redo (or a later undo) reads. What could
    // not be written, or was not reached, may be tried again.
    platform::Change stepped = change;
    // Failures and a stop keep the change open, for a redo too; objects replaced or changed since
    // do not. An undo of 10 with 8 restored and 2 replaced ends as Undone, with 2 failed as
    // PartlyUndone.
    stepped.State = stopped || tally.Failed > 0
                        ? platform::ChangeState::PartlyUndone
                        : (undo ? platform::ChangeState::Undone : platform::ChangeState::Done);
    (void)platform::UpdateChange(folder, stepped);
    // Released after the new state is stored but before the summary, so the folder is not held
    // while a message waits for the user.
    lock.Release();
    run.SetCaption(caption);
    // The returns further up leave `counts` as the caller set it.
    if (counts) *counts = tally;
    const bool warn = tally.Failed > 0 || tally.Replaced > 0 || tally.ChangedSince > 0;
    tell(SummaryLines(tally, stopped, texts),
         warn ? MessageIcon::Warning : MessageIcon::Information);
    // Done means the whole journal was gone through, not that all objects were restored; failures
    // show only in the counts and the summary.
    return stopped ? RunStatus::Stopped : RunStatus::Done;
}

}  // namespace

// A refused journal counts as something to undo: the attempt then tells the user why it is not
// carried out. Unlike the undo itself, this does not remove a useless change from the history.
bool HasTimesUndo(const std::u16string& folder) {
    const std::optional<platform::Change> change = NewestTimesChange(folder);
    if (!change) return false;
    const std::optional<TimesJournal> journal = ReadTimesJournalAt(change->Journal, folder);
    return journal && (journal->Refused || !journal->Records.empty());
}

RunStatus UndoTimestampBatch(const std::u16string& folder, std::uint32_t openFlags,
                             MessageHost& host, TimesUndoCounts* counts, RunControl& run) {
    const std::optional<platform::Change> change = NewestTimesChange(folder);
    const RunStatus status = change ? StepTimesChange(folder, *change, true, false, openFlags, host,
                                                      counts, run, nullptr)
                                    : RunStatus::NothingFound;
    // Reached without a change and with a journal that could not be used. In the second case the
    // change has been forgotten, so the next call looks at the one before it.
    if (status == RunStatus::NothingFound)
        host.ShowMessage(Notice(kNothingToUndo, MessageIcon::Information));
    return status;
}

void RegisterTimesHistory() {
    platform::SetChangeStepper(
        platform::ChangeKind::Times,
        [](const std::u16string& folder, const platform::Change& change, bool undo, bool quiet,
           MessageHost& host, RunControl& run, std::vector<std::u16string>* lines,
           platform::StepCounts* counts) {
            // Starts at zero, so a step that ends early reports 0 restored and 0 failed. Objects
            // replaced or changed since are told only in the summary lines.
            TimesUndoCounts tally;
            const RunStatus status = StepTimesChange(folder, change, undo, quiet, BatchOpenFlags(),
                                                     host, &tally, run, lines);
            if (counts) *counts = {tally.Restored, tally.Failed};
            return status;
        });
}

// An unusable journal gives an empty list. Refused is not looked at, as the records are only
// listed here and nothing is written.
std::vector<TimesChangeLine> TimesOfChange(const std::u16string& folder,
                                           const std::u16string& journalPath) {
    std::vector<TimesChangeLine> changed;
    const std::optional<TimesJournal> journal = ReadTimesJournalAt(journalPath, folder);
    if (!journal) return changed;
    changed.reserve(journal->Records.size());
    for (const TimesRecord& record : journal->Records)
        changed.push_back({record.Path, record.Old, record.New});
    return changed;
}

// Names just the kinds the batch changed, the creation time first. The last-access time is not
// mentioned, though an undo may set it.
std::u16string TimesChangeLineText(const TimesChangeLine& line) {
    // A time the journal lacks and one that cannot be shown as local time both read 不明.
    const auto local = [](const std::optional<platform::FileTime>& time) {
        const std::optional<platform::LocalDateTime> shown =
            time ? platform::FileTimeToLocal(*time) : std::nullopt;
        return shown ? FormatDateTime(*shown) : std::u16string(u"不明");
    };
    std::u16string text = VisibleText(line.Path) + u": ";
    if (line.New.creation)
        text += u"作成日時 " + local(line.Old.creation) + u" → " + local(line.New.creation);
    if (line.New.lastWrite) {
        if (line.New.creation) text += u"、";
        text += u"更新日時 " + local(line.Old.lastWrite) + u" → " + local(line.New.lastWrite);
    }
    return text;
}

// Used by the progress of StepTimesChange for a redo, its counterpart below for an undo; the
// number done comes before the total in both.
std::u16string TimesRedoProgressCaption(std::int32_t done, std::int32_t total) {
    return u"日時の変更をやり直し中・・・ " + FormatGrouped(done) + u"／" + FormatGrouped(total);
}

std::u16string TimesUndoProgressCaption(std::int32_t done, std::int32_t total) {
    return u"日時を元に戻し中・・・ " + FormatGrouped(done) + u"／" + FormatGrouped(total);
}

}  // namespace rivenor
