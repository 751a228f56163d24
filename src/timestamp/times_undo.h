#pragma once
// Taking a timestamp batch back, or carrying it out again, from its journal
// (times_journal.h). Each batch is a change of its folder's history; the history's undo
// and redo (rename_undo.h) reach these through the stepper RegisterTimesHistory sets.
//
// Each object of the journal is looked up below the folder. One that is no longer the same
// file (removed, or another one in its place: its device, file number or size differ) is
// skipped and counted, never written. One whose times are no longer those the batch gave
// it was changed since: it keeps them, and is counted. One that still has its old times
// (the batch did not get to it) needs nothing. The others get their old times back. A redo
// reads the same records the other way round: an object as the undo left it gets the
// batch's new times again, by the same identity rules.

#include <cstdint>
#include <string>
#include <vector>

#include "common/host.h"
#include "common/run_control.h"
#include "common/run_status.h"
#include "platform/file_times.h"
#include "timestamp/times_plan.h"

namespace rivenor {

// Lets the history take timestamp batches back and carry them out again; the programs call
// it once at start-up.
void RegisterTimesHistory();

// Whether the newest change of `folder` not undone is a timestamp batch that can be taken
// back.
bool HasTimesUndo(const std::u16string& folder);

struct TimesUndoCounts {
    std::int32_t Restored = 0;
    std::int32_t Failed = 0;        // could not be written
    std::int32_t Replaced = 0;      // removed or replaced since: not written
    std::int32_t ChangedSince = 0;  // given other times since: not written
    std::int32_t NotTried = 0;      // left when the user stopped the undo
    bool operator==(const TimesUndoCounts&) const = default;
};

// Takes back the newest change of `folder` when it is a timestamp batch (older batches go
// back through the history, in order).
// Asks first (naming the folder and the number of objects), then puts the old times back
// and shows the counts. NothingFound when there is nothing to take back, Declined on No,
// Failed when the journal cannot be trusted (it is left as it is), Stopped when another job
// keeps the folder or the user stopped the undo (the journal stays, so a later undo goes
// on), Done after the summary. The journal stays for a redo; the history says the batch
// is undone once every object is done with.
// `openFlags`: as the batch's (FolderOpenFlag).
RunStatus UndoTimestampBatch(const std::u16string& folder, std::uint32_t openFlags,
                             MessageHost& host, TimesUndoCounts* counts = nullptr,
                             RunControl& run = Unwatched());

// The time changes of a batch as its journal at `journalPath` lists them.
struct TimesChangeLine {
    std::u16string Path;  // below the folder
    platform::FileTimes Old;
    PlannedTimes New;
};
std::vector<TimesChangeLine> TimesOfChange(const std::u16string& folder,
                                           const std::u16string& journalPath);
// "sub/a.jpg: 更新日時 2001/01/01 01:00:00 → 2024/07/15 12:00:00", the kinds the batch set;
// a time that cannot be shown as "不明".
std::u16string TimesChangeLineText(const TimesChangeLine& line);

// The caption during the undo: "日時を元に戻し中・・・ 1,234／50,000"; during the redo
// "日時の変更をやり直し中・・・ 1,234／50,000".
std::u16string TimesUndoProgressCaption(std::int32_t done, std::int32_t total);
std::u16string TimesRedoProgressCaption(std::int32_t done, std::int32_t total);

}  // namespace rivenor
