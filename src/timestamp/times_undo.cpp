#include "timestamp/times_undo.h"

#include <vector>

#include "common/strings.h"
#include "platform/file_system.h"
#include "platform/file_times.h"
#include "platform/folder_lock.h"
#include "rename/rename_journal.h"
#include "timestamp/times_journal.h"

namespace rivenor {

namespace {

bool SameTime(const std::optional<platform::FileTime>& wanted,
              const std::optional<platform::FileTime>& found) {
    return !wanted || (found && platform::TimeStoredAsGiven(*wanted, *found));
}

enum class Found : std::uint8_t { AsBatchLeftIt, AlreadyOld, Replaced, ChangedSince };

Found Look(const TimesRecord& record, const std::u16string& path, std::uint32_t openFlags) {
    platform::FileIdentity identity;
    platform::FileTimes now;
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
    if (SameTime(record.New.lastWrite, now.lastWrite) &&
        SameTime(record.New.creation, now.creation)) {
        return Found::AsBatchLeftIt;
    }
    const bool writeOld =
        !record.New.lastWrite || platform::TimeStoredAsGiven(record.Old.lastWrite, now.lastWrite);
    const bool creationOld = !record.New.creation || SameTime(record.Old.creation, now.creation);
    return writeOld && creationOld ? Found::AlreadyOld : Found::ChangedSince;
}

MessageBoxRequest Summary(const TimesUndoCounts& counts, bool stopped) {
    std::vector<std::u16string> lines;
    if (stopped) {
        lines.push_back(counts.Restored > 0
                            ? FormatDecimal(counts.Restored) +
                                  u"件のファイルの日時を元に戻した所で中止しました。"
                            : u"元に戻す処理を中止しました。");
    } else {
        lines.push_back(FormatDecimal(counts.Restored) + u"件のファイルの日時を元に戻しました。");
    }
    if (counts.Failed > 0)
        lines.push_back(FormatDecimal(counts.Failed) +
                        u"件のファイルの日時を元に戻せませんでした。");
    if (counts.Replaced > 0) {
        lines.push_back(
            FormatDecimal(counts.Replaced) +
            u"件のファイルは変更後に削除または置き換えられたため、元に戻しませんでした。");
    }
    if (counts.ChangedSince > 0) {
        lines.push_back(FormatDecimal(counts.ChangedSince) +
                        u"件のファイルは変更後に日時が変わったため、元に戻しませんでした。");
    }
    if (counts.NotTried > 0) {
        lines.push_back(FormatDecimal(counts.NotTried) + u"件のファイルは元に戻していません。");
        lines.push_back(u"もう一度「元に戻す」を行うと、残りを元に戻します。");
    }
    std::u16string text;
    for (const std::u16string& line : lines) {
        if (!text.empty()) text += kCrLf;
        text += line;
    }
    const bool warn = counts.Failed > 0 || counts.Replaced > 0 || counts.ChangedSince > 0;
    return Notice(std::move(text), warn ? MessageIcon::Warning : MessageIcon::Information);
}

}  // namespace

bool HasTimesUndo(const std::u16string& folder) {
    const std::optional<TimesJournal> journal = ReadTimesJournal(folder);
    return journal && (journal->Refused || !journal->Records.empty());
}

RunStatus UndoTimestampBatch(const std::u16string& folder, std::uint32_t openFlags,
                             MessageHost& host, TimesUndoCounts* counts, RunControl& run) {
    platform::FolderLock lock;
    if (!HoldFolder(lock, folder, host)) return RunStatus::Stopped;
    const std::optional<TimesJournal> journal = ReadTimesJournal(folder);
    if (!journal || (!journal->Refused && journal->Records.empty())) {
        host.ShowMessage(Notice(u"元に戻せる日時の変更はありません。", MessageIcon::Information));
        return RunStatus::NothingFound;
    }
    if (journal->Refused) {
        host.ShowMessage(Notice(u"元に戻すための記録「" + TimesJournalPath(folder) +
                                    u"」に、このフォルダのファイルではないものがあるため、"
                                    u"元に戻す処理は行いません。\r\n記録はそのまま残してあります。",
                                MessageIcon::Error));
        return RunStatus::Failed;
    }
    const auto total = static_cast<std::int32_t>(journal->Records.size());
    const std::u16string root = platform::WithTrailingSeparator(folder);
    if (host.ShowMessage(Question(u"'" + root + u"' フォルダで最後に行った" + FormatDecimal(total) +
                                      u"件の日時の変更を\r\n\r\n元に戻してよろしいですか?",
                                  MessageIcon::Question)) != kAnswerYes) {
        return RunStatus::Declined;
    }

    run.StartProgress(
        [](std::int64_t done, std::int64_t all) {
            return TimesUndoProgressCaption(static_cast<std::int32_t>(done),
                                            static_cast<std::int32_t>(all));
        },
        total);
    TimesUndoCounts tally;
    bool stopped = false;
    // No link is followed below the folder, as in the batch.
    platform::VolumeChecks checks;
    platform::FileTimesWriter writer(root, &checks);
    for (std::int32_t i = 0; i < total; ++i) {
        if (run.StopRequested()) {
            stopped = true;
            tally.NotTried = total - i;
            break;
        }
        run.Progress(i);
        const TimesRecord& record = journal->Records[static_cast<std::size_t>(i)];
        const std::u16string path = root + record.Path;
        switch (Look(record, path, openFlags)) {
            case Found::AlreadyOld:
                break;
            case Found::Replaced:
                ++tally.Replaced;
                break;
            case Found::ChangedSince:
                ++tally.ChangedSince;
                break;
            case Found::AsBatchLeftIt: {
                platform::FileTimeChange change{std::nullopt, record.Old.lastAccess,
                                                record.Old.lastWrite};
                if (record.New.creation && platform::CanSetCreationTime())
                    change.creation = record.Old.creation;
                if (!record.New.lastWrite) change.lastAccess = change.lastWrite = std::nullopt;
                if (writer.Set(path, openFlags, change).changed()) {
                    ++tally.Restored;
                } else {
                    ++tally.Failed;
                }
                break;
            }
        }
    }
    if (!stopped) run.FinishProgress(total);
    // What could not be written may be tried again; the rest is done with.
    if (!stopped && tally.Failed == 0) RemoveTimesJournal(folder);
    if (counts) *counts = tally;
    host.ShowMessage(Summary(tally, stopped));
    return stopped ? RunStatus::Stopped : RunStatus::Done;
}

std::u16string TimesUndoProgressCaption(std::int32_t done, std::int32_t total) {
    return u"日時を元に戻し中・・・ " + FormatGrouped(done) + u"／" + FormatGrouped(total);
}

}  // namespace rivenor
