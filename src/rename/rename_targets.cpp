#include "rename/rename_targets.h"

#include <algorithm>
#include <limits>

#include "platform/file_system.h"

namespace rivenor {

std::u16string_view FilterExtension(std::u16string_view name) {
    const auto dot = name.rfind(u'.');
    if (dot == std::u16string_view::npos) return {};
    return name.substr(dot + 1);
}

TargetSelection SelectionTargets(const std::vector<FileEntry>& entries,
                                 std::u16string_view extensionFilter) {
    TargetSelection selection;
    std::u16string_view previousExtension;
    for (const FileEntry& entry : entries) {
        if (!entry.selected) continue;
        selection.AnySelected = true;
        const std::u16string_view extension = FilterExtension(entry.name);
        if (!extensionFilter.empty() && extension != extensionFilter) continue;
        selection.TargetNames.push_back(entry.name);
        if (selection.TargetNames.size() > 1 && extension != previousExtension) {
            selection.MixedExtensions = true;
        }
        previousExtension = extension;
    }
    return selection;
}

std::int16_t ListFolderTargets(const std::u16string& folder, std::u16string_view extensionFilter,
                               MessageHost& host, std::vector<std::u16string>& targetNames) {
    targetNames.clear();
    const std::u16string pattern =
        extensionFilter.empty() ? std::u16string(u"*.*") : u"*." + std::u16string(extensionFilter);
    if (!platform::ListNormalFiles(folder, pattern, targetNames)) {
        // The user has confirmed the run by now; a silent stop would look like success.
        targetNames.clear();
        host.ShowMessage(Notice(u"'" + folder + u"' フォルダが読み込めないため、処理は行いません。",
                                MessageIcon::Error));
        return -1;
    }
    // Counts of targets are 32-bit throughout the run.
    if (targetNames.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        targetNames.clear();
        host.ShowMessage(
            Notice(u"2147483647以上のファイルを一度に変換できません。", MessageIcon::Error));
        return -1;
    }
    if (targetNames.empty()) {
        host.ShowMessage(Notice(u"該当するファイルがありませんでした。", MessageIcon::Warning));
        return -1;
    }
    // std::u16string compares code unit by code unit, unsigned: the binary order.
    std::sort(targetNames.begin(), targetNames.end());
    return 0;
}

}  // namespace rivenor
