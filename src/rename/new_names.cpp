/*
 * Turns a name and the rule inputs into a new name. Functions ending in Into build the result in a
 * caller's buffer, and those that can leave a name alone report that in their return value.
 * NewNameInto picks the function for the rule in the options, so a run can pass it one buffer for
 * name after name. ReplacedName and its like wrap the same code around a fresh buffer. Because
 * `out` is overwritten while the name is still being read, a name must not be a view of `out`.
 */
#include "rename/new_names.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "common/strings.h"
#include "platform/characters.h"
#include "platform/normalization.h"
#include "rename/form_search.h"
#include "rename/pattern_search.h"

namespace rivenor {

namespace {

// No file system takes a name this long, so padding beyond it changes no outcome and only
// keeps an absurd digit count from allocating gigabytes.
constexpr std::int32_t kMaxPadding = 1024;

// SplitName without copies: the base, then the extension with its dot.
struct PartViews {
    std::u16string_view Base, Ext;
};
// The last dot decides: a.tar.gz gives a.tar and .gz, while .profile, whose only dot comes first,
// is all base. Both views point into the storage of `name` and last no longer than it does.
PartViews SplitViews(std::u16string_view name) {
    const auto dot = name.rfind(u'.');
    if (dot == std::u16string_view::npos || dot == 0) return {name, {}};
    return {name.substr(0, dot), name.substr(dot)};
}

// The rules into a buffer that a run reuses from name to name; false when the target
// keeps its name.

// Appends `part` with every occurrence of `find` replaced, found exactly; false when none.
bool AppendReplacedExactly(std::u16string_view part, std::u16string_view find,
                           std::u16string_view replacement, std::u16string& out) {
    // `start` is where the uncopied rest of `part` begins. It moves on in `part`, not in `out`, so
    // inserted text is not searched again: aaa with aa replaced by b gives ba.
    std::size_t start = 0;
    for (std::size_t hit; (hit = part.find(find, start)) != std::u16string_view::npos;) {
        out.append(part.substr(start, hit - start));
        out.append(replacement);
        start = hit + find.size();
    }
    // A hit moves `start` forward by the length of `find`, so zero means no hit. This relies on
    // ReplacedInto turning away an empty `find`, which would also keep the loop above at the same
    // place for ever.
    if (start == 0) return false;  // not found
    out.append(part.substr(start));
    return true;
}

bool ReplacedInto(std::u16string_view name, NamePart scope, std::u16string_view find,
                  std::u16string_view replacement, FindBy findBy, std::u16string& out) {
    const PartViews parts = SplitViews(name);
    const bool inExtension = scope == NamePart::Extension;
    const std::u16string_view part = inExtension ? parts.Ext : parts.Base;
    if (part.empty() || find.empty()) return false;
    // For the extension the base goes in first and the search appends after it; for the base the
    // buffer starts empty and the extension follows at the end.
    out.assign(inExtension ? parts.Base : std::u16string_view());
    const std::size_t replacedAt = out.size();
    const bool found =
        findBy == FindBy::Pattern   ? AppendReplacedByPattern(part, find, replacement, out)
        : findBy == FindBy::AnyForm ? AppendReplacedAcrossForms(part, find, replacement, out)
                                    : AppendReplacedExactly(part, find, replacement, out);
    if (!found) return false;
    // A replacement can give back the same text, as with a replaced by a. Comparing the rewritten
    // part is enough, since the other part is copied unchanged.
    if (std::u16string_view(out).substr(replacedAt) == part) return false;
    if (!inExtension) out.append(parts.Ext);
    return true;
}

// After the base means before the last dot: a.txt with _1 becomes a_1.txt. In front, the text
// precedes the whole name, so no split is needed.
void AddedInto(std::u16string_view name, AddAt position, std::u16string_view text,
               std::u16string& out) {
    if (position == AddAt::Front) {
        out.assign(text);
        out.append(name);
        return;
    }
    const PartViews parts = SplitViews(name);
    out.assign(parts.Base);
    out.append(text);
    out.append(parts.Ext);
}

void NumberedInto(std::u16string_view name, std::u16string_view prefix, std::int32_t digits,
                  std::int64_t number, std::u16string& out) {
    const int width = static_cast<int>(std::clamp<std::int32_t>(digits, 0, kMaxPadding));
    out.assign(prefix);
    if (number >= 0) {
        // The digits come out lowest first, so they are stored backwards and read from the end: 42
        // with width 4 is stored as 2, 4, gets two zeros in front and ends as 0042. Twenty places
        // suffice, as the largest std::int64_t has 19 digits. The test of `length` lets 0 yield
        // one digit.
        char16_t text[20];
        std::size_t length = 0;
        for (std::uint64_t left = static_cast<std::uint64_t>(number); length == 0 || left != 0;
             left /= 10) {
            text[length++] = static_cast<char16_t>(u'0' + left % 10);
        }
        if (static_cast<std::size_t>(width) > length) out.append(width - length, u'0');
        while (length > 0) out += text[--length];
    } else {
        // Reached only through a direct call of NumberedName, since RunningNumber starts at 0 or
        // above and only adds to it.
        out.append(FormatZeroPadded(number, width));
    }
    out.append(SplitViews(name).Ext);
}

// Searches the base alone, so a delimiter found just in the extension leaves the name as it is.
// `at` and `after` are the beginning and end of the first hit, however it was found.
bool DeletedByDelimiterInto(std::u16string_view name, std::u16string_view delimiter, PartSide side,
                            bool includeDelimiter, FindBy findBy, std::u16string& out) {
    if (delimiter.empty()) return false;
    const PartViews parts = SplitViews(name);
    std::size_t at = 0, after = 0;
    if (findBy == FindBy::Pattern) {
        const auto match = FirstPatternMatch(parts.Base, delimiter);
        if (!match) return false;
        std::tie(at, after) = *match;
    } else {
        at = parts.Base.find(delimiter);
        if (at == std::u16string_view::npos) return false;
        after = at + delimiter.size();
    }
    // In a-b-c.txt with the delimiter -, `at` is 1 and `after` is 2. Side After keeps a when the
    // delimiter goes too and a- when it stays; side Before keeps b-c or -b-c.
    const std::u16string_view kept = side == PartSide::After
                                         ? parts.Base.substr(0, includeDelimiter ? at : after)
                                         : parts.Base.substr(includeDelimiter ? after : at);
    out.assign(kept);
    out.append(parts.Ext);
    // A hit at the edge can leave nothing to drop, as in a-.txt with side After and the delimiter
    // kept, so the result is compared with the name.
    return out != name;
}

bool DeletedByCountInto(std::u16string_view name, std::int32_t count, PartSide side,
                        std::u16string& out) {
    const PartViews parts = SplitViews(name);
    if (count <= 0) return false;
    // Counted in characters as the user sees them, so that no emoji sequence, flag or
    // kana with a separate voiced mark is cut apart.
    thread_local std::vector<std::size_t> boundaries;
    platform::CharacterBoundaries(parts.Base, boundaries);
    const std::size_t characters = boundaries.size() - 1;
    const auto n = static_cast<std::size_t>(count);
    if (n >= characters) return false;  // the whole base would go
    const bool fromEnd = side == PartSide::After;
    // The boundaries are offsets into the base, one more than it has characters. For abcde they
    // run from 0 to 5: a count of 2 cuts at boundaries[3] from the end, keeping abc, and at
    // boundaries[2] from the front, keeping cde.
    const std::size_t cut = boundaries[fromEnd ? characters - n : n];
    out.assign(fromEnd ? parts.Base.substr(0, cut) : parts.Base.substr(cut));
    out.append(parts.Ext);
    // The count is at least 1 and below the number of characters, so something went and something
    // stays; no comparison with the name is needed.
    return true;
}

// `out` once the rule has run: the new name, or nothing.
std::optional<std::u16string> IfMade(bool made, std::u16string& out) {
    // `out` comes by reference and is read only here, after the rule in the other argument has
    // run, so the order in which the caller's arguments are evaluated does not matter.
    if (!made) return std::nullopt;
    return std::move(out);
}

}  // namespace

// Within the limits, a StartNumber of 1 and a NumberStep of 5 give 11 after two renamed targets.
// The product is formed in 64 bits, and a negative count is taken as 0.
std::int64_t RunningNumber(const RenameOptions& options, std::int32_t convertedCount) {
    // Out-of-range values never come from the window; clamped, they cannot overflow.
    const std::int64_t start =
        std::clamp<std::int32_t>(options.StartNumber, 0, kLargestStartNumber);
    const std::int64_t step = std::clamp<std::int32_t>(options.NumberStep, 1, kLargestNumberStep);
    return start + step * std::max<std::int32_t>(convertedCount, 0);
}

// Copies the parts, so unlike the views of SplitViews the result does not depend on the storage
// behind `name`.
NameParts SplitName(std::u16string_view name) {
    const PartViews parts = SplitViews(name);
    return {std::u16string(parts.Base), std::u16string(parts.Ext)};
}

std::optional<std::u16string> ReplacedName(std::u16string_view name, NamePart scope,
                                           std::u16string_view find,
                                           std::u16string_view replacement, FindBy findBy) {
    std::u16string out;
    return IfMade(ReplacedInto(name, scope, find, replacement, findBy, out), out);
}

std::u16string AddedName(std::u16string_view name, AddAt position, std::u16string_view text) {
    std::u16string out;
    AddedInto(name, position, text, out);
    return out;
}

std::u16string NumberedName(std::u16string_view name, std::u16string_view prefix,
                            std::int32_t digits, std::int64_t number) {
    std::u16string out;
    NumberedInto(name, prefix, digits, number, out);
    return out;
}

std::optional<std::u16string> DeletedByDelimiter(std::u16string_view name,
                                                 std::u16string_view delimiter, PartSide side,
                                                 bool includeDelimiter, FindBy findBy) {
    std::u16string out;
    return IfMade(DeletedByDelimiterInto(name, delimiter, side, includeDelimiter, findBy, out),
                  out);
}

std::optional<std::u16string> DeletedByCount(std::u16string_view name, std::int32_t count,
                                             PartSide side) {
    std::u16string out;
    return IfMade(DeletedByCountInto(name, count, side, out), out);
}

// An exact hit settles it with false. Otherwise both texts are brought to NFC: か followed by a
// separate U+3099 becomes the single が, which a search text typed as one unit then finds.
bool FoundOnlyWhenNormalized(std::u16string_view name, NamePart scope, std::u16string_view find) {
    if (find.empty()) return false;
    const auto partOf = [scope](std::u16string_view whole) {
        const PartViews parts = SplitViews(whole);
        return scope == NamePart::Extension ? parts.Ext : parts.Base;
    };
    if (partOf(name).find(find) != std::u16string_view::npos) return false;
    // The whole name is normalized before it is split. It needs a variable of its own because
    // partOf returns a view into it.
    const std::u16string normalName = platform::NormalizedNfc(name);
    return partOf(normalName).find(platform::NormalizedNfc(find)) != std::u16string_view::npos;
}

// When both options are set the pattern wins and IgnoreCharForms has no effect.
FindBy ReplaceFindBy(const RenameOptions& options) {
    if (options.UseRegex) return FindBy::Pattern;
    return options.IgnoreCharForms ? FindBy::AnyForm : FindBy::Exactly;
}

platform::ConversionResult ConvertedNameInto(CharForm form, std::u16string_view name,
                                             std::u16string& out) {
    using platform::CharConversion;
    // The base is copied as it is, so the result for the extension also holds for the whole name.
    if (form == CharForm::LowerExtension) {
        const PartViews parts = SplitViews(name);
        std::u16string ext;
        const platform::ConversionResult result =
            platform::ConvertCharForms(CharConversion::Lower, parts.Ext, ext);
        out.assign(parts.Base);
        out += ext;
        return result;
    }
    // The value of `form` is the index, so the entries must keep the order of CharForm, and a form
    // added there needs its entry at the same place. The entry for LowerExtension is not reached
    // and just holds its position.
    static constexpr CharConversion kConversions[] = {
        CharConversion::HalfWidthAscii,
        CharConversion::FullWidthKana,
        CharConversion::HiraganaToKatakana,
        CharConversion::KatakanaToHiragana,
        CharConversion::Lower,
        CharConversion::Upper,
        CharConversion::Lower,  // LowerExtension, above
        CharConversion::Nfkc,
        CharConversion::ShiftJisRepair,
    };
    return platform::ConvertCharForms(kConversions[static_cast<std::size_t>(form)], name, out);
}

// `convertedCount` matters to Renumber alone; the other rules depend on the name and the options.
bool NewNameInto(const RenameOptions& options, std::u16string_view name,
                 std::int32_t convertedCount, std::u16string& out) {
    switch (options.Rule) {
        case RenameRule::Replace:
            return ReplacedInto(name, options.ExtensionScope, options.TargetText,
                                options.ReplacementText, ReplaceFindBy(options), out);
        case RenameRule::Add:
            AddedInto(name, options.AddPosition, options.TargetText, out);
            return true;
        case RenameRule::Renumber:
            NumberedInto(name, options.TargetText, LeadingNumber(options.DigitsText),
                         RunningNumber(options, convertedCount), out);
            return true;
        case RenameRule::DeletePart:
            if (options.DeleteBy == DeleteMeasure::Count) {
                return DeletedByCountInto(name, LeadingNumber(options.DeleteText),
                                          options.DeleteSide, out);
            }
            // IgnoreCharForms is not consulted for a delimiter: it is either a pattern or an exact
            // text.
            return DeletedByDelimiterInto(
                name, options.DeleteText, options.DeleteSide, options.IncludeDelimiter,
                options.UseRegex ? FindBy::Pattern : FindBy::Exactly, out);
        case RenameRule::Normalize:
            // A name already in NFC comes back the same, hence the comparison.
            out = platform::NormalizedNfc(name);
            return out != name;
        case RenameRule::Convert:
            // Undecodable gives false just as an unchanged name does; a caller that must tell them
            // apart needs ConvertedNameInto.
            return ConvertedNameInto(options.Conversion, name, out) ==
                   platform::ConversionResult::Changed;
        default:
            return false;
    }
}

std::optional<std::u16string> NewNameByRule(const RenameOptions& options, std::u16string_view name,
                                            std::int32_t convertedCount) {
    std::u16string out;
    return IfMade(NewNameInto(options, name, convertedCount, out), out);
}

}  // namespace rivenor
