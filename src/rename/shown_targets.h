#pragma once
// What the user saw in the preview and started: the run's targets in run order, each with
// the file that bore its name then. A run started from the preview carries out that plan
// or nothing, so it compares its own targets with these before its first rename.

#include <cstdint>
#include <string>
#include <vector>

#include "common/host.h"
#include "common/run_status.h"
#include "platform/file_identity.h"
#include "rename/rename_options.h"

namespace rivenor {

struct ShownTarget {
    std::u16string Name;
    bool Present = false;  // a file bore the name; a selected name may have none
    platform::FileIdentity Identity;
};
using ShownTargets = std::vector<ShownTarget>;

// The targets of `folder` as they are now, a look at each file. `goneName` (the old log,
// which a run deletes before it renames) counts as bearing no file.
ShownTargets TargetsAsShown(const std::u16string& folder, const std::vector<std::u16string>& names,
                            std::u16string_view goneName = {});

// Whether the targets are the shown ones: the same names in the same order, each borne by
// the same file (or by none) as when they were shown.
bool SameAsShown(const ShownTargets& shown, const std::u16string& folder,
                 const std::vector<std::u16string>& names);
// The same when target i is names[entries[i]].
bool SameAsShown(const ShownTargets& shown, const std::u16string& folder,
                 const std::vector<std::u16string>& names,
                 const std::vector<std::uint32_t>& entries);

// The same for the targets a run would take of `folder` now: `selected` when given, or else
// the folder's files that pass `extensionFilter`, without `goneName`. A folder that cannot
// be listed or has no such file any more is not as shown. Shows nothing.
bool FolderAsShown(const ShownTargets& shown, const std::u16string& folder,
                   const std::vector<std::u16string>& selected, std::u16string_view extensionFilter,
                   std::u16string_view goneName);
// The same for a run of `options`, its targets in the order the rule takes them.
bool FolderAsShown(const ShownTargets& shown, const RenameOptions& options,
                   std::vector<std::u16string> selected, std::u16string_view goneName);

// Outdated after "プレビューの後でフォルダの内容が変わりました。プレビューを更新しました。"
// unless `asShown`; Done, silently, when it is.
RunStatus ReportChangedSinceShown(bool asShown, MessageHost& host);

}  // namespace rivenor
