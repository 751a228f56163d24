#include "timestamp/name_dates.h"

#include <array>
#include <chrono>

namespace rivenor {

namespace {

// A pattern's letters stand for digits: YYYY the year, MM month, DD day, hh hour, mm
// minute, ss second, f a fraction of three digits (ignored); a single M, D, h, m or s
// takes one or two digits. Anything else stands for itself. The more specific first.
struct NamePattern {
    std::u16string_view form;
    bool hasTime;
};
constexpr std::array kPatterns{
    NamePattern{u"YYYYMMDD_hhmmssf", true},       // PXL_20240715_103000123
    NamePattern{u"YYYYMMDD_hhmmss", true},        // IMG_20240715_103000, 20240715_103000
    NamePattern{u"YYYYMMDD-hhmmss", true},        // Screenshot_20240715-103000
    NamePattern{u"YYYY-MM-DD hh.mm.ss", true},    // 2024-07-15 10.30.00
    NamePattern{u"YYYY-MM-DD-hh-mm-ss", true},    // Screenshot_2024-07-15-10-30-00
    NamePattern{u"YYYY-MM-DD_hh-mm-ss", true},    // 2024-07-15_10-30-00
    NamePattern{u"YYYY-MM-DD hh-mm-ss", true},    // 2024-07-15 10-30-00
    NamePattern{u"YYYY年M月D日h時m分s秒", true},  // 2024年7月15日10時30分00秒
    NamePattern{u"YYYYMMDDhhmmss", true},         // 20240715103000
    NamePattern{u"YYYYMMDD-WA", false},           // VID-20240715-WA0001
    NamePattern{u"YYYY年M月D日", false},          // 2024年7月15日
    NamePattern{u"YYYY-MM-DD", false},            // 2024-07-15
};

constexpr std::u16string_view kFieldLetters = u"YMDhmsf";

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads `min`..`max` digits at `at` into `value`.
bool ReadDigits(std::u16string_view name, std::size_t& at, int min, int max, int& value) {
    value = 0;
    int count = 0;
    while (count < max && at < name.size() && IsDigit(name[at])) {
        value = value * 10 + (name[at] - u'0');
        ++at;
        ++count;
    }
    return count >= min;
}

// Matches `form` at `start`; the fields found go into `time`.
bool MatchAt(std::u16string_view name, std::size_t start, std::u16string_view form,
             platform::LocalDateTime& time, std::size_t& end) {
    std::size_t at = start;
    for (std::size_t f = 0; f < form.size();) {
        const char16_t letter = form[f];
        std::size_t run = 1;
        while (f + run < form.size() && form[f + run] == letter) ++run;
        if (kFieldLetters.find(letter) == std::u16string_view::npos) {
            for (std::size_t i = 0; i < run; ++i, ++at) {
                if (at >= name.size() || name[at] != letter) return false;
            }
            f += run;
            continue;
        }
        int value = 0;
        const int min = letter == u'f' ? 3 : static_cast<int>(run);
        const int max = letter == u'f' ? 3 : run == 1 ? 2 : static_cast<int>(run);
        if (!ReadDigits(name, at, min, max, value)) return false;
        switch (letter) {
            case u'Y':
                time.year = value;
                break;
            case u'M':
                time.month = value;
                break;
            case u'D':
                time.day = value;
                break;
            case u'h':
                time.hour = value;
                break;
            case u'm':
                time.minute = value;
                break;
            case u's':
                time.second = value;
                break;
            default:
                break;
        }
        f += run;
    }
    end = at;
    return true;
}

bool Valid(const platform::LocalDateTime& t) {
    using namespace std::chrono;
    const year_month_day day{year(t.year), month(static_cast<unsigned>(t.month)),
                             std::chrono::day(static_cast<unsigned>(t.day))};
    return t.year >= 1900 && t.year <= 2099 && day.ok() && t.hour <= 23 && t.minute <= 59 &&
           t.second <= 59;
}

}  // namespace

std::optional<NameDate> DateInName(std::u16string_view name) {
    for (const NamePattern& pattern : kPatterns) {
        for (std::size_t start = 0; start < name.size(); ++start) {
            if (start > 0 && IsDigit(name[start - 1])) continue;
            platform::LocalDateTime time{};
            std::size_t end = 0;
            if (!MatchAt(name, start, pattern.form, time, end)) continue;
            // A run of digits longer than the pattern's is some other number.
            const bool endsInDigits =
                kFieldLetters.find(pattern.form.back()) != std::u16string_view::npos;
            if (endsInDigits && end < name.size() && IsDigit(name[end])) continue;
            if (Valid(time)) return NameDate{time, pattern.hasTime};
        }
    }
    return std::nullopt;
}

}  // namespace rivenor
