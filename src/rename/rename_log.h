#pragma once
// The rename log: a text file in the renamed folder listing every renamed file, old and
// new path, under a date-and-time header and above the run's summary.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/host.h"
#include "common/run_status.h"
#include "platform/change_history.h"
#include "platform/file_system.h"
#include "platform/process.h"

namespace rivenor {

// The log's file name: the program's base name + ".log", in the renamed folder.
std::u16string LogFileName();

// "実行日時：yyyy/MM/dd HH:mm"
std::u16string LogHeaderLine(const platform::LocalDateTime& now);

// Deals with the log an earlier run left in the folder: asks before overwriting it when a
// new log will be written, then deletes it. After its message when the run must stop:
// Declined when the user said No, Failed when the file cannot be deleted.
RunStatus RemoveOldLog(const std::u16string& logPath, bool writeLog, MessageHost& host);

// "old path → new path", each path in its visible form (VisibleText).
std::u16string RenameLine(std::u16string_view oldPath, std::u16string_view newPath);

// Appends an empty line, `heading` and `lines` to the log a run wrote, when the file at
// its path is still the one `log` names (same file, size and last write); `log` then names
// the file as it is afterwards. False when nothing was appended.
bool AppendToLog(platform::ChangeLog& log, std::u16string_view heading,
                 const std::vector<std::u16string>& lines);

class RenameLog {
public:
    // Creates the file and writes the header and an empty line. False when the file
    // cannot be created.
    bool Open(const std::u16string& path, const platform::LocalDateTime& now);
    void AddRename(std::u16string_view oldPath, std::u16string_view newPath);
    // Writes the summary (after an empty line when something was renamed), then the lines
    // `afterSummary`, and closes.
    void Finish(const std::vector<std::u16string>& summaryLines, bool anyConverted,
                const std::vector<std::u16string>& afterSummary = {});

    // False once any write or the close failed: the file on disk is not the whole log.
    bool Complete() const { return complete_; }
    // Renames whose line lost characters that the code page cannot hold.
    std::int64_t UnheldNames() const { return unheldNames_; }

private:
    void Write(std::u16string_view line);

    platform::TextFileWriter writer_;
    bool complete_ = true;
    std::int64_t unheldNames_ = 0;
};

}  // namespace rivenor
