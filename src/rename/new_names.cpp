#include "rename/new_names.h"

#include <algorithm>

#include "common/strings.h"

namespace rivenor {

namespace {

// No file system takes a name this long, so padding beyond it changes no outcome and only
// keeps an absurd digit count from allocating gigabytes.
constexpr std::int32_t kMaxPadding = 1024;

std::optional<std::u16string> IfDifferent(std::u16string newName, std::u16string_view oldName) {
    if (newName == oldName) return std::nullopt;
    return newName;
}

}  // namespace

NameParts SplitName(std::u16string_view name) {
    const auto dot = name.rfind(u'.');
    if (dot == std::u16string_view::npos || dot == 0) return {std::u16string(name), {}};
    return {std::u16string(name.substr(0, dot)), std::u16string(name.substr(dot))};
}

std::optional<std::u16string> ReplacedName(std::u16string_view name, std::int16_t scope,
                                           std::u16string_view find,
                                           std::u16string_view replacement) {
    NameParts parts = SplitName(name);
    std::u16string& part = scope == 1 ? parts.Ext : parts.Base;
    if (part.empty()) return std::nullopt;
    std::u16string replaced = ReplaceAll(part, find, replacement);
    if (replaced == part) return std::nullopt;
    part = std::move(replaced);
    return parts.Base + parts.Ext;
}

std::u16string AddedName(std::u16string_view name, std::int16_t position,
                         std::u16string_view text) {
    if (position != 1) return std::u16string(text) + std::u16string(name);
    const NameParts parts = SplitName(name);
    return parts.Base + std::u16string(text) + parts.Ext;
}

std::u16string NumberedName(std::u16string_view name, std::u16string_view prefix,
                            std::int32_t digits, std::int32_t number) {
    const NameParts parts = SplitName(name);
    const int width = static_cast<int>(std::clamp<std::int32_t>(digits, 0, kMaxPadding));
    return std::u16string(prefix) + FormatZeroPadded(number, width) + parts.Ext;
}

std::optional<std::u16string> DeletedByDelimiter(std::u16string_view name,
                                                 std::u16string_view delimiter, std::int16_t side,
                                                 bool includeDelimiter) {
    if (delimiter.empty()) return std::nullopt;
    const NameParts parts = SplitName(name);
    const std::u16string_view base = parts.Base;
    const auto at = base.find(delimiter);
    if (at == std::u16string_view::npos) return std::nullopt;
    const auto after = at + delimiter.size();
    std::u16string_view kept;
    if (side == 1) {
        kept = base.substr(0, includeDelimiter ? at : after);
    } else {
        kept = base.substr(includeDelimiter ? after : at);
    }
    return IfDifferent(std::u16string(kept) + parts.Ext, name);
}

std::optional<std::u16string> DeletedByCount(std::u16string_view name, std::int32_t count,
                                             std::int16_t side) {
    const NameParts parts = SplitName(name);
    if (count <= 0 || static_cast<std::size_t>(count) >= parts.Base.size()) return std::nullopt;
    const std::size_t n = static_cast<std::size_t>(count);
    const std::u16string kept =
        side == 1 ? parts.Base.substr(0, parts.Base.size() - n) : parts.Base.substr(n);
    return kept + parts.Ext;
}

std::optional<std::u16string> NewNameByRule(const RenameOptions& options, std::u16string_view name,
                                            std::int32_t convertedCount) {
    switch (options.Rule) {
        case 0:
            return ReplacedName(name, options.ExtensionScope, options.TargetText,
                                options.ReplacementText);
        case 1:
            return AddedName(name, options.AddPosition, options.TargetText);
        case 2:
            return NumberedName(name, options.TargetText, LeadingNumber(options.DigitsText),
                                convertedCount + 1);
        case 4:
            if (options.DeleteBy == 1) {
                return DeletedByCount(name, LeadingNumber(options.DeleteText), options.DeleteSide);
            }
            return DeletedByDelimiter(name, options.DeleteText, options.DeleteSide,
                                      options.IncludeDelimiter == 1);
        default:
            return std::nullopt;
    }
}

}  // namespace rivenor
