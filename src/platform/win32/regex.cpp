/*
 * Runs regular expressions through the system's ICU. CompileSystemRegex takes the function table
 * from SystemIcu, opens the pattern and hands it to an IcuRegex, which closes it when destroyed.
 * Start gives that object a text, then each Next yields one match until it returns false; from
 * then on, as before the first Start, failed_ keeps Next from calling ICU. Every ICU call reports
 * through a status set to 0 beforehand, and negative values, ICU's warnings, pass as success.
 */
#include <algorithm>
#include <cstdint>

#include "platform/regex_system.h"
#include "platform/win32/system_icu.h"

namespace rivenor::platform {

namespace {

// ICU's C interface to its regular expressions (uregex.h), as icu.dll exports it.
struct URegularExpression;
// ICU writes into this struct, so its layout must match ICU's own; the context arrays are not read
// here but must be there.
struct UParseError {
    std::int32_t line;
    std::int32_t offset;
    char16_t preContext[16];
    char16_t postContext[16];
};
using Status = int;  // UErrorCode: above 0 an error

using OpenFunction = URegularExpression* (*)(const char16_t* pattern, std::int32_t length,
                                             std::uint32_t flags, UParseError* where,
                                             Status* status);
using SetTextFunction = void (*)(URegularExpression* regex, const char16_t* text,
                                 std::int32_t length, Status* status);
using FindNextFunction = std::int8_t (*)(URegularExpression* regex, Status* status);  // UBool
using GroupCountFunction = std::int32_t (*)(URegularExpression* regex, Status* status);
using OffsetFunction = std::int32_t (*)(URegularExpression* regex, std::int32_t group,
                                        Status* status);
using SetLimitFunction = void (*)(URegularExpression* regex, std::int32_t limit, Status* status);
using CloseFunction = void (*)(URegularExpression* regex);

struct Icu {
    OpenFunction open = nullptr;
    SetTextFunction setText = nullptr;
    FindNextFunction findNext = nullptr;
    GroupCountFunction groupCount = nullptr;
    OffsetFunction start = nullptr;
    OffsetFunction end = nullptr;
    SetLimitFunction setTimeLimit = nullptr;
    CloseFunction close = nullptr;
};

// The table is built on the first call and kept, a failed lookup included.
const Icu* SystemIcu() {
    static const Icu icu = [] {
        Icu found;
        if (win32::FindIcuFunction("uregex_open", found.open) &&
            win32::FindIcuFunction("uregex_setText", found.setText) &&
            win32::FindIcuFunction("uregex_findNext", found.findNext) &&
            win32::FindIcuFunction("uregex_groupCount", found.groupCount) &&
            win32::FindIcuFunction("uregex_start", found.start) &&
            win32::FindIcuFunction("uregex_end", found.end) &&
            win32::FindIcuFunction("uregex_setTimeLimit", found.setTimeLimit) &&
            win32::FindIcuFunction("uregex_close", found.close)) {
            return found;
        }
        // A new table and not `found`, whose open may be set although a later export is missing:
        // the test below looks at open alone.
        return Icu{};
    }();
    return icu.open != nullptr ? &icu : nullptr;
}

// Owns regex_, so it cannot be copied: two copies would close it twice.
class IcuRegex final : public Regex {
public:
    IcuRegex(const Icu& icu, URegularExpression* regex) : icu_(icu), regex_(regex) {
        Status status = 0;
        icu_.setTimeLimit(regex_, kRegexTimeLimit, &status);
        // ICU functions do nothing when handed a status that already holds an error, so one left
        // by setTimeLimit would make the group count 0.
        status = 0;
        groups_ = std::max(0, static_cast<int>(icu_.groupCount(regex_, &status)));
    }
    ~IcuRegex() override { icu_.close(regex_); }
    IcuRegex(const IcuRegex&) = delete;
    IcuRegex& operator=(const IcuRegex&) = delete;

    int GroupCount() const override { return groups_; }

    void Start(std::u16string_view text) override {
        Status status = 0;
        // ICU keeps a pointer to the text, which the caller keeps alive.
        icu_.setText(regex_, text.empty() ? u"" : text.data(),
                     static_cast<std::int32_t>(text.size()), &status);
        failed_ = status > 0;
    }

    bool Next(RegexMatch& match) override {
        if (failed_) return false;
        Status status = 0;
        // Zero means no further match or an error, such as the time limit running out; both end
        // the search.
        if (icu_.findNext(regex_, &status) == 0 || status > 0) {
            failed_ = true;
            return false;
        }
        match = {};
        // Group 0 is the whole match: a pattern with 2 groups reads 0, 1 and 2, if
        // kMaxGroupReference allows.
        for (int g = 0; g <= std::min(groups_, kMaxGroupReference); ++g) {
            const std::int32_t begin = icu_.start(regex_, g, &status);
            const std::int32_t end = icu_.end(regex_, g, &status);
            if (status > 0) {
                failed_ = true;
                return false;
            }
            // ICU gives -1 for a group that took no part in the match; it keeps the value from the
            // reset above.
            if (begin >= 0) {
                match.groups[static_cast<std::size_t>(g)] = {static_cast<std::size_t>(begin),
                                                             static_cast<std::size_t>(end)};
            }
        }
        return true;
    }

private:
    const Icu& icu_;
    URegularExpression* regex_;
    int groups_ = 0;
    bool failed_ = true;
};

}  // namespace

bool SystemHasRegex() { return SystemIcu() != nullptr; }

std::unique_ptr<Regex> CompileSystemRegex(std::u16string_view pattern, std::int32_t& offset) {
    const Icu* icu = SystemIcu();
    // Stays 0 without ICU; only a failed open reports a place in the pattern.
    offset = 0;
    if (icu == nullptr) return nullptr;
    UParseError where{};
    Status status = 0;
    URegularExpression* regex =
        icu->open(pattern.empty() ? u"" : pattern.data(), static_cast<std::int32_t>(pattern.size()),
                  0, &where, &status);
    if (regex == nullptr || status > 0) {
        if (regex != nullptr) icu->close(regex);
        offset = where.offset;
        return nullptr;
    }
    return std::make_unique<IcuRegex>(*icu, regex);
}

}  // namespace rivenor::platform
