#pragma once
// The engines' host on a command line: no window to ask or to move a focus in. Errors and
// warnings go to stderr as they come, in the engines' own words; the other notices (a
// run's summary) are kept for the command to print with its results. The questions of
// the window are answered by the command line itself: -x is the consent to the run.

#include <string>
#include <vector>

#include "common/host.h"
#include "rename/rename_options.h"
#include "timestamp/timestamp_engine.h"

namespace rivenor::cli {

// UTF-16 for the terminal: UTF-8, bytes that were no UTF-8 in a name given back as they
// were, CR LF as LF.
std::string ForTerminal(std::u16string_view text);
void PrintError(std::u16string_view text);
void PrintError(std::string_view text);

struct ShownNotice {
    std::u16string Text;
    MessageIcon Icon = MessageIcon::Information;
};

class CliHost : public RenameHost {
public:
    explicit CliHost(int answer = kAnswerYes) : answer_(answer) {}

    int ShowMessage(const MessageBoxRequest& request) override;
    void SetFocus(const FocusRequest&) override {}
    // A log is never opened from a command line; its path is in the summary.
    int OpenDocument(const std::u16string&, const std::u16string&) override { return 33; }

    const std::vector<ShownNotice>& Notices() const { return notices_; }
    const std::vector<std::u16string>& Questions() const { return questions_; }
    bool Showed(std::u16string_view text) const;
    // The notices' texts, line by line, for a summary.
    std::vector<std::u16string> NoticeLines() const;
    // Whether any error was shown.
    bool AnyError() const;

private:
    int answer_;
    std::vector<ShownNotice> notices_;
    std::vector<std::u16string> questions_;
};

// The same for the timestamp engine, which takes a host of its own kind.
class CliTimestampHost : public TimestampHost {
public:
    explicit CliTimestampHost(CliHost& host) : host_(host) {}
    int ShowMessage(const MessageBoxRequest& request) override {
        return host_.ShowMessage(request);
    }
    void SetFocus(const FocusRequest& request) override { host_.SetFocus(request); }

private:
    CliHost& host_;
};

}  // namespace rivenor::cli
