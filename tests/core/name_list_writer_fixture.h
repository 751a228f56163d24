#pragma once
// Shared by the name list writer tests: a caption and a host that record what the run
// shows, and a fixture with a folder to list and another for the list file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/code_page.h"
#include "common/strings.h"
#include "listup/name_list_writer.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "support/scripted_host.h"
#include "support/temp_folder.h"

namespace rivenor::testing {

inline constexpr char16_t kWindowCaption[] = u"フォルダ／ファイル名 リストアップ";

// The captions a run shows, in order, and the one shown now.
struct RecordingCaption {
    std::u16string current = kWindowCaption;
    std::vector<std::u16string> history;
};

// The run's host and its run control: the caption at each stop query (once per folder of
// the walk), and a stop at a chosen query.
class ListHost : public MessageHost, public RunControl {
public:
    explicit ListHost(RecordingCaption& caption) : caption_(caption) {}
    ScriptedHost script;
    std::vector<std::u16string> captionAtYield;
    int stopQueries = 0;
    int userStopAt = 0;  // the stop query at which the user stops the run; 0: never

    int ShowMessage(const MessageBoxRequest& request) override {
        return script.ShowMessage(request);
    }
    void SetFocus(const FocusRequest& request) override { script.SetFocus(request); }
    std::u16string Caption() const override { return caption_.current; }
    void SetCaption(std::u16string_view caption) override {
        caption_.current = caption;
        caption_.history.push_back(caption_.current);
    }
    bool StopRequested() override {
        captionAtYield.push_back(caption_.current);
        return ++stopQueries == userStopAt;
    }

private:
    RecordingCaption& caption_;
};

// Text as the list file holds it (the system code page).
inline std::string Encoded(std::u16string_view text) { return ToSystemCodePage(text); }

// Literals are written with '/'; this turns them into the platform's separator.
inline std::u16string Native(std::u16string_view text) {
    std::u16string native(text);
    std::replace(native.begin(), native.end(), u'/', platform::PathSeparator());
    return native;
}

// Sets an environment variable for one scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::u16string& value) : name_(name) {
        Set(EncodeUtf8Escaped(value).c_str());
    }
    ~ScopedVariable() { Set(nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void Set(const char* value) {
#ifdef _WIN32
        _putenv_s(name_, value ? value : "");
#else
        if (value) {
            setenv(name_, value, 1);
        } else {
            unsetenv(name_);
        }
#endif
    }
    const char* name_;
};

inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "text does not end with CR LF";
    return lines;
}

class NameListWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetClockForTesting([] { return platform::LocalDateTime{2026, 12, 21, 9, 5, 7}; });
    }
    void TearDown() override { platform::SetClockForTesting(nullptr); }

    // The list-up window's option indexes and check box value (0, 1 or greyed 2), so that
    // tables stay short; a kind or filter beyond them is one no control gives.
    NameListRequest Request(int kind, int subfolders, int scope) const {
        const SubfolderScope walk = subfolders == 0   ? SubfolderScope::TopOnly
                                    : subfolders == 1 ? SubfolderScope::Whole
                                                      : SubfolderScope::Unstated;
        return {out.Path("list.txt"), dir.Folder(), static_cast<ListedKind>(kind), walk,
                static_cast<AttributeFilter>(scope)};
    }
    RunStatus Run(const NameListRequest& request) { return WriteNameList(request, host, host); }
    // The list lines (after the four header lines) of the written file, sorted.
    std::vector<std::string> ListedLines(const std::string& file = "list.txt") const {
        std::vector<std::string> lines = SplitLines(out.ReadFile(file));
        EXPECT_GE(lines.size(), 4u);
        lines.erase(lines.begin(), lines.begin() + std::min<std::size_t>(4, lines.size()));
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    // Expected lines from paths relative to `dir` ('/' separated, folders ending with '/').
    std::vector<std::string> Lines(const std::vector<std::string>& relative) const {
        std::vector<std::string> lines;
        for (const auto& r : relative) lines.push_back(Encoded(dir.Path(r)));
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    TempFolder dir;
    TempFolder out;
    RecordingCaption caption;
    ListHost host{caption};
};

}  // namespace rivenor::testing
