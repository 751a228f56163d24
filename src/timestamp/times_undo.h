#pragma once
// Taking the last timestamp batch in a folder back, from its journal (times_journal.h).
//
// Each object of the journal is looked up below the folder. One that is no longer the same
// file (removed, or another one in its place: its device, file number or size differ) is
// skipped and counted, never written. One whose times are no longer those the batch gave
// it was changed since: it keeps them, and is counted. One that still has its old times
// (the batch did not get to it) needs nothing. The others get their old times back.

#include <cstdint>
#include <string>

#include "common/host.h"
#include "common/run_control.h"
#include "common/run_status.h"

namespace rivenor {

// Whether `folder` has a timestamp batch that can be taken back.
bool HasTimesUndo(const std::u16string& folder);

struct TimesUndoCounts {
    std::int32_t Restored = 0;
    std::int32_t Failed = 0;        // could not be written
    std::int32_t Replaced = 0;      // removed or replaced since: not written
    std::int32_t ChangedSince = 0;  // given other times since: not written
    std::int32_t NotTried = 0;      // left when the user stopped the undo
    bool operator==(const TimesUndoCounts&) const = default;
};

// Asks first (naming the folder and the number of objects), then puts the old times back
// and shows the counts. NothingFound when there is nothing to take back, Declined on No,
// Failed when the journal cannot be trusted (it is left as it is), Stopped when another job
// keeps the folder or the user stopped the undo (the journal stays, so a later undo goes
// on), Done after the summary. The journal is removed once every object is done with.
// `openFlags`: as the batch's (FolderOpenFlag).
RunStatus UndoTimestampBatch(const std::u16string& folder, std::uint32_t openFlags,
                             MessageHost& host, TimesUndoCounts* counts = nullptr,
                             RunControl& run = Unwatched());

// The caption during the undo: "日時を元に戻し中・・・ 1,234／50,000".
std::u16string TimesUndoProgressCaption(std::int32_t done, std::int32_t total);

}  // namespace rivenor
