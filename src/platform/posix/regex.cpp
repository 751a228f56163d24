/*
 * Runs regular expressions through ICU behind the Regex interface. CompileSystemRegex builds a
 * pattern and its matcher and hands both to an IcuRegex; Start then points the matcher at a text,
 * and repeated Next calls walk through its matches until one returns false.
 */
#include <unicode/regex.h>

#include <algorithm>
#include <cstdint>

#include "platform/regex_system.h"

namespace rivenor::platform {

namespace {

class IcuRegex final : public Regex {
public:
    IcuRegex(std::unique_ptr<icu::RegexPattern> pattern, std::unique_ptr<icu::RegexMatcher> matcher)
        : pattern_(std::move(pattern)), matcher_(std::move(matcher)) {
        UErrorCode status = U_ZERO_ERROR;
        // A search that exceeds the limit makes find fail, which Next reports just like the end of
        // the matches.
        matcher_->setTimeLimit(kRegexTimeLimit, status);
    }

    int GroupCount() const override { return matcher_->groupCount(); }

    // The caller's text must stay alive and unchanged until the last Next on it.
    void Start(std::u16string_view text) override {
        // An alias of the caller's text: the matcher keeps a reference, no copy.
        text_.setTo(false, text.empty() ? u"" : text.data(),
                    static_cast<std::int32_t>(text.size()));
        // The matcher refers to this very UnicodeString, which is why it is a member and not a
        // local.
        matcher_->reset(text_);
        failed_ = false;
    }

    bool Next(RegexMatch& match) override {
        if (failed_) return false;
        UErrorCode status = U_ZERO_ERROR;
        if (!matcher_->find(status) || U_FAILURE(status)) {
            // Running out of matches sets this too, so further calls return false until Start
            // clears it.
            failed_ = true;
            return false;
        }
        const int groups = std::min(matcher_->groupCount(), kMaxGroupReference);
        match = {};
        for (int g = 0; g <= groups; ++g) {
            const std::int32_t begin = matcher_->start(g, status);
            const std::int32_t end = matcher_->end(g, status);
            // ICU calls do nothing once status holds a failure, so one check covers both.
            if (U_FAILURE(status)) {
                failed_ = true;
                return false;
            }
            // A group that took no part starts at -1 and keeps its default entry: (a)|(b) on "b"
            // sets group 2 to 0 and 1, end exclusive, and skips group 1.
            if (begin >= 0)
                match.groups[static_cast<std::size_t>(g)] = {static_cast<std::size_t>(begin),
                                                             static_cast<std::size_t>(end)};
        }
        return true;
    }

private:
    std::unique_ptr<icu::RegexPattern> pattern_;
    // Declared after the pattern it refers to, so it is destroyed first.
    std::unique_ptr<icu::RegexMatcher> matcher_;
    icu::UnicodeString text_;
    bool failed_ = false;
};

}  // namespace

bool SystemHasRegex() { return true; }

std::unique_ptr<Regex> CompileSystemRegex(std::u16string_view pattern, std::int32_t& offset) {
    const icu::UnicodeString source(false, pattern.data(),
                                    static_cast<std::int32_t>(pattern.size()));
    UParseError where{};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(source, 0, where, status));
    if (U_FAILURE(status) || compiled == nullptr) {
        offset = where.offset;
        return nullptr;
    }
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(status));
    if (U_FAILURE(status) || matcher == nullptr) {
        // The pattern itself compiled, so there is no position in it to report.
        offset = 0;
        return nullptr;
    }
    return std::make_unique<IcuRegex>(std::move(compiled), std::move(matcher));
}

}  // namespace rivenor::platform
