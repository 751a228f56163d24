/*
 * Stands in for the window when an engine has something to say. ShowMessage sorts each message: a
 * yes/no question is stored and gets the answer fixed at construction, while the rest become
 * notices. Showed, NoticeLines and AnyError look through the notices, which only ever grow, so
 * they speak for the host's whole life.
 */
#include "cli/cli_host.h"

#include <algorithm>
#include <cstdio>

#include "common/strings.h"

namespace rivenor::cli {

std::string ForTerminal(std::u16string_view text) {
    std::string bytes = EncodeUtf8Escaped(text);
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        out += bytes[i];
    }
    return out;
}

void PrintError(std::string_view text) {
    // A string_view need not end in NUL, hence the explicit length.
    std::fprintf(stderr, "rivenor-cli: %.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
}

void PrintError(std::u16string_view text) { PrintError(ForTerminal(text)); }

int CliHost::ShowMessage(const MessageBoxRequest& request) {
    if (request.buttons == MessageButtons::YesNo) {
        // Kept, not shown: the command line (with or without -x) is the user's answer.
        questions_.push_back(request.text);
        return answer_;
    }
    notices_.push_back({request.text, request.icon});
    // Printed ones stay in notices_ too, so NoticeLines returns them again.
    if (request.icon == MessageIcon::Error || request.icon == MessageIcon::Warning)
        PrintError(request.text);
    return kAnswerOk;
}

bool CliHost::Showed(std::u16string_view text) const {
    return std::any_of(notices_.begin(), notices_.end(),
                       [text](const ShownNotice& n) { return n.Text == text; });
}

std::vector<std::u16string> CliHost::NoticeLines() const {
    std::vector<std::u16string> lines;
    for (const ShownNotice& notice : notices_) {
        std::u16string line;
        for (const char16_t c : notice.Text) {
            if (c == u'\r') continue;
            if (c == u'\n') {
                lines.push_back(std::move(line));
                // A moved-from string has no specified content, so it is emptied before the next
                // line.
                line.clear();
            } else {
                line += c;
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

bool CliHost::AnyError() const {
    return std::any_of(notices_.begin(), notices_.end(),
                       [](const ShownNotice& n) { return n.Icon == MessageIcon::Error; });
}

}  // namespace rivenor::cli
