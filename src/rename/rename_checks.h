#pragma once
// The input checks of a rename run, before anything is touched.

#include <optional>
#include <string>
#include <string_view>

#include "common/host.h"
#include "common/run_status.h"
#include "rename/rename_options.h"
#include "rename/rename_targets.h"

namespace rivenor {

// Stopped after showing the forbidden-characters message when `text` holds any of
// \ / : , ; * ? " < > |; Done, silently, otherwise.
RunStatus CheckFileNameChars(std::u16string_view text, MessageHost& host);

// A number typed into a one-digit box, as the run uses it: plain decimal, empty for 0 or
// for a text that begins with no digit.
std::u16string NormalizedNumberText(std::u16string_view text);

// Normalises the extension filter and the rule's inputs in `options` (written back for
// the window) and checks them. Stopped after the check's message and focus move.
RunStatus CheckRenameInputs(RenameOptions& options, MessageHost& host);

// What a run settles before its first question: the inputs checked and normalised, the
// selected targets collected. Nothing after the message when the run must stop (a check
// failed, or entries are selected but none passes the extension filter).
std::optional<TargetSelection> CheckedSelection(RenameOptions& options, MessageHost& host);

}  // namespace rivenor
