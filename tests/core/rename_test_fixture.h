#pragma once
// Shared set-up of the rename tests: a real temporary folder, a scripted host, the clock
// pinned to 2024-03-01 09:05 and the program named "Rivenor".

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/code_page.h"
#include "common/strings.h"
#include "platform/fault_injection.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/user_data.h"
#include "rename/rename_run.h"
#include "support/scripted_host.h"
#include "support/temp_folder.h"

namespace rivenor {
// Readable failure output for message expectations.
inline void PrintTo(const MessageBoxRequest& m, std::ostream* os) {
    static const char* const kIcons[] = {"error", "warning", "question", "information"};
    *os << '{' << EncodeUtf8Strict(m.text) << " | "
        << (m.buttons == MessageButtons::Ok ? "OK" : "YesNo") << ", "
        << kIcons[static_cast<int>(m.icon)] << ", default "
        << (m.defaultButton == DefaultButton::First ? 1 : 2) << '}';
}
}  // namespace rivenor

namespace rivenor::testing {

class RenameTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::OverrideProgramLocationForTesting(u"/opt/rivenor/", u"Rivenor");
        platform::SetClockForTesting([] { return platform::LocalDateTime{2024, 3, 1, 9, 5, 42}; });
        // The undo journals go to a folder of the test's own, never the user's.
        dataBefore_ = platform::UserDataFolder();
        platform::OverrideUserDataFolderForTesting(data.Folder());
    }
    void TearDown() override {
        platform::ClearFaultHook();
        platform::OverrideProgramLocationForTesting(u"", u"");
        platform::SetClockForTesting(nullptr);
        platform::OverrideUserDataFolderForTesting(dataBefore_);
    }

    // A run over the whole folder without a log; tests set what they need.
    RenameOptions Options(std::int16_t rule) const {
        RenameOptions options;
        options.Folder = dir.Folder();
        options.Rule = static_cast<RenameRule>(rule);
        options.WriteLog = false;
        return options;
    }

    // File list entries, all selected, in the given order.
    static std::vector<FileEntry> Selected(std::initializer_list<std::u16string> names) {
        std::vector<FileEntry> entries;
        for (const auto& name : names) entries.push_back({name, true});
        return entries;
    }

    RunStatus Run(RenameOptions& options) { return RunRename(options, host); }

    std::u16string LogPath() const { return dir.Folder() + u"Rivenor.log"; }
    // The folder as UTF-8 text, to spell expected log lines.
    std::string FolderUtf8() const { return EncodeUtf8Escaped(dir.Folder()); }
    std::string ReadLog() const { return dir.ReadFile("Rivenor.log"); }

    // Messages shown after the two start questions.
    std::vector<MessageBoxRequest> MessagesAfter(std::size_t questions) const {
        return {host.messages.begin() + static_cast<std::ptrdiff_t>(questions),
                host.messages.end()};
    }

    TempFolder dir;
    TempFolder data;  // the user's data folder
    ScriptedHost host;

private:
    std::u16string dataBefore_;
};

// POSIX names are bytes, so names that are not UTF-8 exist there; elsewhere they are
// UTF-16 and such tests do not apply.
inline bool NamesAreBytes() { return platform::PathSeparator() == u'/'; }

// A file named in UTF-16, through the platform layer, so any name works on any platform.
inline void CreateNamed(const TempFolder& dir, std::u16string_view name) {
    platform::TextFileWriter file;
    ASSERT_TRUE(file.Create(dir.Folder() + std::u16string(name)).ok());
    ASSERT_TRUE(file.Close().ok());
}

// Text as the log file holds it: the system code page (UTF-8 on POSIX).
inline std::string InCodePage(std::string_view utf8) {
    return ToSystemCodePage(DecodeUtf8Escaped(utf8));
}

inline MessageBoxRequest Info(std::u16string text) {
    return {std::move(text), MessageButtons::Ok, MessageIcon::Information, DefaultButton::First};
}
inline MessageBoxRequest Warning(std::u16string text) {
    return {std::move(text), MessageButtons::Ok, MessageIcon::Warning, DefaultButton::First};
}
inline MessageBoxRequest Error(std::u16string text) {
    return {std::move(text), MessageButtons::Ok, MessageIcon::Error, DefaultButton::First};
}
inline MessageBoxRequest YesNo(std::u16string text, MessageIcon icon) {
    return {std::move(text), MessageButtons::YesNo, icon, DefaultButton::Second};
}

// Makes the first `times` calls of `call` on the file `name` (any folder) fail with `error`.
inline platform::FaultHook FailCalls(platform::FsCall call, const std::string& name, int times = 1,
                                     int error = 5 /* EIO */) {
    auto left = std::make_shared<int>(times);
    const std::string suffix = EncodeUtf8Strict(platform::PathSeparatorString()) + name;
    return [=](platform::FsCall c, std::string_view path) {
        if (c != call || *left == 0 || !path.ends_with(suffix)) return 0;
        --*left;
        return error;
    };
}

}  // namespace rivenor::testing
