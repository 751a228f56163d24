/*
 * Loads and saves the preview's sizes through one table that ties each key to its member, so both
 * directions cover the same values. The caller keeps the layout it loaded and hands it back on
 * saving, where it decides which keys are written.
 */
#include "settings/preview_layout.h"

#include <vector>

#include "common/strings.h"
#include "platform/profile.h"
#include "platform/settings_location.h"

namespace rivenor {

namespace {

constexpr std::u16string_view kSection = u"Preview";
constexpr std::int32_t kLargest = 32767;

struct LayoutKey {
    std::u16string_view name;
    std::int32_t PreviewLayout::*value;
};

// A new member of PreviewLayout is neither read nor written until it has a row here.
constexpr LayoutKey kKeys[] = {
    {u"Width", &PreviewLayout::Width},
    {u"Height", &PreviewLayout::Height},
    {u"OldNameWidth", &PreviewLayout::OldNameWidth},
    {u"NewNameWidth", &PreviewLayout::NewNameWidth},
};

}  // namespace

PreviewLayout LoadPreviewLayout(const std::u16string& path) {
    PreviewLayout layout;
    for (const LayoutKey& key : kKeys) {
        const std::int32_t value = platform::ReadProfileInt(kSection, key.name, 0, path);
        // For example, 32767 is kept, while 32768 and -5 both become 0, just like a missing key.
        layout.*key.value = value >= 1 && value <= kLargest ? value : 0;
    }
    return layout;
}

platform::FsResult SavePreviewLayout(const std::u16string& path, const PreviewLayout& atLoad,
                                     const PreviewLayout& current) {
    std::vector<std::u16string> values;
    std::vector<platform::ProfileEntry> entries;
    // Room for every key up front: the strings do not move while entries are made from them.
    values.reserve(std::size(kKeys));
    for (const LayoutKey& key : kKeys) {
        if (current.*key.value == atLoad.*key.value) continue;
        values.push_back(FormatDecimal(current.*key.value));
        entries.push_back({key.name, values.back()});
    }
    // Returning before the folder is prepared keeps an unchanged layout from touching the disk.
    if (entries.empty()) return platform::FsResult::Success();
    if (const platform::FsResult prepared = platform::PrepareSettingsFolder(path); !prepared) {
        return prepared;
    }
    return platform::WriteProfileEntries(kSection, entries, path);
}

}  // namespace rivenor
