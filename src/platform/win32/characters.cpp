#include <cstdint>

#include "platform/characters_system.h"
#include "platform/win32/system_icu.h"

namespace rivenor::platform {

namespace {

// The few calls of ICU's C interface that break text into characters. Windows has no
// other interface to grapheme clusters that keeps surrogate pairs whole.
struct UBreakIterator;
constexpr int kCharacterBreaks = 0;  // UBRK_CHARACTER
constexpr std::int32_t kDone = -1;   // UBRK_DONE

using OpenFunction = UBreakIterator* (*)(int type, const char* locale, const char16_t* text,
                                         std::int32_t length, int* status);
using SetTextFunction = void (*)(UBreakIterator* iterator, const char16_t* text,
                                 std::int32_t length, int* status);
using StepFunction = std::int32_t (*)(UBreakIterator* iterator);
using CloseFunction = void (*)(UBreakIterator* iterator);

struct Icu {
    OpenFunction open = nullptr;
    SetTextFunction setText = nullptr;
    StepFunction first = nullptr;
    StepFunction next = nullptr;
    CloseFunction close = nullptr;
};

// Found once and kept for the life of the process; nothing where the system has no
// icu.dll (older Windows, Wine).
const Icu* SystemIcu() {
    static const Icu icu = [] {
        Icu found;
        if (win32::FindIcuFunction("ubrk_open", found.open) &&
            win32::FindIcuFunction("ubrk_setText", found.setText) &&
            win32::FindIcuFunction("ubrk_first", found.first) &&
            win32::FindIcuFunction("ubrk_next", found.next) &&
            win32::FindIcuFunction("ubrk_close", found.close)) {
            return found;
        }
        return Icu{};
    }();
    return icu.open != nullptr ? &icu : nullptr;
}

// One iterator per thread, given each name in turn: opening one reads the rules anew.
class ThreadIterator {
public:
    ~ThreadIterator() {
        if (iterator_ != nullptr) SystemIcu()->close(iterator_);
    }
    UBreakIterator* Over(const Icu& icu, std::u16string_view text) {
        int status = 0;
        const auto length = static_cast<std::int32_t>(text.size());
        if (iterator_ == nullptr) {
            iterator_ = icu.open(kCharacterBreaks, "", text.data(), length, &status);
        } else {
            icu.setText(iterator_, text.data(), length, &status);
        }
        if (status > 0) {  // an ICU error
            if (iterator_ != nullptr) icu.close(iterator_);
            iterator_ = nullptr;
        }
        return iterator_;
    }

private:
    UBreakIterator* iterator_ = nullptr;
};

}  // namespace

bool AppendSystemCharacterEnds(std::u16string_view run, std::size_t offset,
                               std::vector<std::size_t>& out) {
    const Icu* icu = SystemIcu();
    if (icu == nullptr || run.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    thread_local ThreadIterator threadIterator;
    UBreakIterator* iterator = threadIterator.Over(*icu, run);
    if (iterator == nullptr) return false;
    const std::size_t before = out.size();
    icu->first(iterator);
    for (std::int32_t end; (end = icu->next(iterator)) != kDone;) {
        out.push_back(offset + static_cast<std::size_t>(end));
    }
    // The last boundary is the end of the text; anything else is not to be trusted.
    if (out.size() == before || out.back() != offset + run.size()) {
        out.resize(before);
        return false;
    }
    return true;
}

bool SystemKnowsWholeCharacters() { return SystemIcu() != nullptr; }

}  // namespace rivenor::platform
