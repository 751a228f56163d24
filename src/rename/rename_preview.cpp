#include "rename/rename_preview.h"

#include <optional>

#include "platform/file_system.h"
#include "rename/rename_checks.h"
#include "rename/rename_log.h"
#include "rename/rename_targets.h"
#include "rename/renames.h"

namespace rivenor {

std::int16_t PreviewRename(RenameOptions& options, MessageHost& host, RenameReport& report) {
    std::optional<TargetSelection> selection = CheckedSelection(options, host);
    if (!selection) return -1;

    // The run deletes an old log before it lists the folder, and keeps its new log open
    // while it renames.
    const std::u16string logName = LogFileName();
    const bool writeLog = options.WriteLog == 1;
    const std::u16string goneName =
        platform::NormalFileExists(options.Folder + logName) ? logName : u"";
    const std::u16string heldName = writeLog ? logName : u"";

    std::vector<std::u16string> targets = std::move(selection->TargetNames);
    const FolderListing listing = ListFolder(options.Folder);
    if (targets.empty() && TargetsFromListing(options.Folder, listing, options.ExtensionFilter,
                                              goneName, host, targets) != 0) {
        return -1;
    }
    FolderModel model = ModelForRun(listing.Names, listing.Listed, targets, goneName, heldName);
    report = PredictRenames(options, std::move(targets), std::move(model), heldName);
    return 0;
}

}  // namespace rivenor
