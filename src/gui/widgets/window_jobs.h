#pragma once
// The engines' long jobs as the windows run them, and the only place the windows call
// them: each is carried out by a WindowRun on its worker thread, with the run as its run
// control and its host's messages, questions and focus moves taken to the window's thread.

#include <cstdint>
#include <string>
#include <vector>

#include "common/host.h"
#include "common/run_status.h"
#include "gui/widgets/window_run.h"
#include "listup/name_list_writer.h"
#include "rename/rename_run.h"
#include "rename/rename_undo.h"
#include "timestamp/timestamp_engine.h"

namespace rivenor {

RunStatus RunRenameJob(WindowRun& run, RenameOptions& options, RenameHost& host,
                       StartQuestion start = StartQuestion::Ask,
                       const ShownTargets* shown = nullptr);
// 元に戻す or やり直す of the folder's history.
RunStatus HistoryStepJob(WindowRun& run, const std::u16string& folder, HistoryStep step,
                         MessageHost& host);
// ここまで元に戻す: change `number` and every newer one.
RunStatus UndoBackToJob(WindowRun& run, const std::u16string& folder, std::uint64_t number,
                        MessageHost& host);
TimestampResult TimestampJob(WindowRun& run, const TimestampRequest& request, TimestampHost& host);
// One object after the other (ApplyTimestampsToEach).
TimestampResult TimestampEachJob(WindowRun& run, const std::vector<TimestampRequest>& requests,
                                 TimestampHost& host);
RunStatus NameListJob(WindowRun& run, const NameListRequest& request, MessageHost& host);

}  // namespace rivenor
