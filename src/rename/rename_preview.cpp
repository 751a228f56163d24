#include "rename/rename_preview.h"

#include <optional>

#include "common/strings.h"
#include "platform/file_identity.h"
#include "platform/file_system.h"
#include "rename/preview_folder_look.h"
#include "rename/rename_checks.h"
#include "rename/rename_log.h"
#include "rename/rename_targets.h"
#include "rename/renames.h"

namespace rivenor {

std::u16string ConversionNote(const RenameOptions& options) {
    if (options.Rule != RenameRule::Convert || options.Conversion != CharForm::Nfkc) return {};
    return u"※互換文字の変換は、新しい名前だけからは元の名前が分かりません（「元に戻す」では戻せ"
           u"ます）。";
}

RunStatus PreviewRename(RenameOptions& options, MessageHost& host, RenamePreview& preview) {
    PreviewFolderLook once;
    return PreviewRename(options, host, preview, once);
}

RunStatus PreviewRename(RenameOptions& options, MessageHost& host, RenamePreview& preview,
                        PreviewFolderLook& look) {
    std::optional<TargetSelection> selection = CheckedSelection(options, host);
    if (!selection) return RunStatus::Stopped;
    preview.Note = ConversionNote(options);

    // The run deletes an old log before it lists the folder, and keeps its new log open
    // while it renames.
    const std::u16string logName = LogFileName();
    const bool writeLog = options.WriteLog;
    const std::u16string goneName =
        platform::NormalFileExists(options.Folder + logName) ? logName : u"";
    const std::u16string heldName = writeLog ? logName : u"";
    // The run's refusals before its first rename, foreseen without changing anything.
    const std::u16string logPath = options.Folder + logName;
    const bool undeletable = !goneName.empty() && !platform::ProbeDelete(logPath).ok();
    if (undeletable) {
        preview.Refusal = logPath + u" が削除出来ないため、処理は行いません。";
    } else if (writeLog && ((platform::PathExists(logPath) && goneName.empty()) ||
                            !platform::ProbeCreate(logPath).ok())) {
        // A folder (or another entry that is no file) bearing the log's name is never
        // deleted, and the run cannot open the log over it.
        preview.Refusal = logPath + u" が開けないため、処理は行いません。";
    }

    std::vector<std::u16string> targets = std::move(selection->TargetNames);
    const FolderListing& listing = look.Listing(options.Folder);
    const bool fromListing = targets.empty();
    std::vector<std::uint32_t> entries;  // where each target is in the listing
    // The run meets an undeletable old log before it lists the folder: its refusal is
    // what the run would show, whatever the listing says.
    SilentHost silent;
    if (fromListing && TargetEntries(options.Folder, listing, options.ExtensionFilter, goneName,
                                     undeletable ? static_cast<MessageHost&>(silent) : host,
                                     entries) != RunStatus::Done) {
        if (undeletable) host.ShowMessage(Notice(preview.Refusal, MessageIcon::Error));
        return RunStatus::Stopped;
    }
    OrderTargets(options, listing.Names, entries);
    OrderTargets(options, targets);
    const bool foldsCase = look.FoldsCase();
    FolderModel model =
        fromListing
            ? ModelForRun(listing.Names, entries, goneName, heldName, foldsCase)
            : ModelForRun(listing.Names, listing.Listed, targets, goneName, heldName, foldsCase);
    model.SetNameLimit(look.NameLimit());
    targets.reserve(targets.size() + entries.size());
    for (const std::uint32_t entry : entries) targets.push_back(listing.Names[entry]);
    preview.Targets = look.TargetsAsShown(targets, goneName);
    // Without a log to refuse, a folder that takes no changes fails every rename.
    const bool folderRefuses = !platform::ProbeFolderChanges(options.Folder).ok();
    preview.Report =
        PredictRenames(options, std::move(targets), std::move(model), heldName, folderRefuses);
    return RunStatus::Done;
}

RunStatus PreviewRename(RenameOptions& options, MessageHost& host, RenameReport& report) {
    RenamePreview preview;
    const RunStatus status = PreviewRename(options, host, preview);
    report = std::move(preview.Report);
    return status;
}

PreviewCounts CountOutcomes(const RenameReport& report) {
    PreviewCounts counts;
    for (const TargetOutcome& target : report.Targets) {
        if (target.Outcome == RenameOutcome::Renamed) {
            ++counts.Renamed;
            counts.Hidden += BecomesHidden(target) ? 1 : 0;
        } else if (target.Outcome == RenameOutcome::Unchanged) {
            ++counts.Unchanged;
        } else {
            ++counts.Failed;
        }
    }
    return counts;
}

bool BecomesHidden(const TargetOutcome& target) {
    return target.Outcome == RenameOutcome::Renamed &&
           platform::RenameHides(target.OldName, target.NewName);
}

std::u16string_view PreviewOutcomeText(const TargetOutcome& target) {
    return BecomesHidden(target) ? u"隠しファイルになる" : OutcomeText(target.Outcome);
}

std::vector<std::u16string> PreviewSummaryLines(const PreviewCounts& counts) {
    std::vector<std::u16string> lines;
    if (counts.Renamed > 0)
        lines.push_back(FormatDecimal(counts.Renamed) + u"件のファイルを変換します。");
    if (counts.Unchanged > 0) {
        lines.push_back(FormatDecimal(counts.Unchanged) + u"件のファイルは名前が変わりません。");
    }
    if (counts.Failed > 0)
        lines.push_back(FormatDecimal(counts.Failed) + u"件のファイルは変換出来ません。");
    if (lines.empty()) lines.push_back(u"該当するファイルがありません。");
    if (counts.Hidden > 0) {
        lines.push_back(FormatDecimal(counts.Hidden) +
                        u"件のファイルは名前が「.」で始まるため、隠しファイルになります。");
    }
    return lines;
}

}  // namespace rivenor
