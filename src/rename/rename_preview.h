#pragma once
// The dry run of a rename: the same inputs, checks and refusals (with their messages), the
// same targets in the same order and the same rules as RunRename, and what each target
// would become, played out on a model of the folder's names. It asks none of the run's
// questions (it takes every answer as Yes) and touches no file.

#include <cstdint>
#include <string>
#include <vector>

#include "common/host.h"
#include "common/run_status.h"
#include "rename/rename_options.h"
#include "rename/rename_plan.h"
#include "rename/shown_targets.h"

namespace rivenor {

class PreviewFolderLook;

// What a dry run shows.
struct RenamePreview {
    RenameReport Report;
    ShownTargets Targets;  // what a run started from the preview must find
    // The run's refusal before its first rename, which the run would show as an error
    // ("…が削除出来ないため、処理は行いません。"); empty when it will rename.
    std::u16string Refusal;
    // What the user should know of the change beyond its rows (ConversionNote).
    std::u16string Note;
};

// For a conversion whose new names do not tell the old ones (NFKC: "①" and "1" both
// become "1"), the line the preview shows under its summary; empty for any other rule.
std::u16string ConversionNote(const RenameOptions& options);

// Stopped after the message (and focus move) of a refusal of the inputs, as the run would;
// Done with `preview` filled. Writes back the normalised texts as the run does.
RunStatus PreviewRename(RenameOptions& options, MessageHost& host, RenamePreview& preview);
// The same, listing the folder only when its entries changed since `look` last saw it.
RunStatus PreviewRename(RenameOptions& options, MessageHost& host, RenamePreview& preview,
                        PreviewFolderLook& look);
// The same for the report alone.
RunStatus PreviewRename(RenameOptions& options, MessageHost& host, RenameReport& report);

// The rows of a dry run by what will become of them.
struct PreviewCounts {
    std::int32_t Renamed = 0;
    std::int32_t Unchanged = 0;
    std::int32_t Failed = 0;  // the rows that will not get their new name
    std::int32_t Hidden = 0;  // of the renamed, those whose new name hides them
    bool operator==(const PreviewCounts&) const = default;
};
PreviewCounts CountOutcomes(const RenameReport& report);

// A row that will be renamed to a name that hides its file (platform::RenameHides).
bool BecomesHidden(const TargetOutcome& target);
// The row's outcome as the preview shows it: "隠しファイルになる" for a row that becomes
// hidden, OutcomeText otherwise.
std::u16string_view PreviewOutcomeText(const TargetOutcome& target);

// The preview's summary, in the future tense as nothing has happened yet: a line for each
// kind of row there is ("N件のファイルを変換します。", "N件のファイルは名前が変わりません。",
// "N件のファイルは変換出来ません。"), or "該当するファイルがありません。" for none; then
// how many will be hidden.
std::vector<std::u16string> PreviewSummaryLines(const PreviewCounts& counts);

}  // namespace rivenor
