#include "rename/rename_log.h"

#include "common/code_page.h"
#include "common/strings.h"
#include "platform/append_file.h"
#include "platform/file_identity.h"

namespace rivenor {

std::u16string LogFileName() { return platform::ProgramBaseName() + u".log"; }

std::u16string LogHeaderLine(const platform::LocalDateTime& now) {
    return u"実行日時：" + FormatZeroPadded(now.year, 4) + u"/" + FormatZeroPadded(now.month, 2) +
           u"/" + FormatZeroPadded(now.day, 2) + u" " + FormatZeroPadded(now.hour, 2) + u":" +
           FormatZeroPadded(now.minute, 2);
}

RunStatus RemoveOldLog(const std::u16string& logPath, bool writeLog, MessageHost& host) {
    if (!platform::NormalFileExists(logPath)) return RunStatus::Done;
    if (writeLog) {
        const int answer = host.ShowMessage(Question(
            u"'" + logPath + u"' は既に存在します。" + u"\r\n\r\n上書きしてよろしいですか?",
            MessageIcon::Warning));
        if (answer != kAnswerYes) {
            host.ShowMessage(Notice(u"処理は中断されました。", MessageIcon::Information));
            return RunStatus::Declined;
        }
    }
    if (!platform::DeleteFile(logPath)) {
        host.ShowMessage(
            Notice(logPath + u" が削除出来ないため、処理は行いません。", MessageIcon::Error));
        return RunStatus::Failed;
    }
    return RunStatus::Done;
}

bool RenameLog::Open(const std::u16string& path, const platform::LocalDateTime& now) {
    // The old log was deleted just before; a file under its name now is someone else's.
    if (!writer_.Create(path, platform::TextFileWriter::Mode::New)) return false;
    Write(LogHeaderLine(now));
    Write(u"");
    return true;
}

std::u16string RenameLine(std::u16string_view oldPath, std::u16string_view newPath) {
    // A line break in a name would split its line, and an undecodable byte would reach
    // the file as a replacement character: both are written in their visible forms.
    std::u16string line = VisibleText(oldPath);
    line.append(u" → ").append(VisibleText(newPath));
    return line;
}

void RenameLog::AddRename(std::u16string_view oldPath, std::u16string_view newPath) {
    // The names alone: the arrow between them is not in every code page (1252 lacks it).
    if (!FitsSystemCodePage(VisibleText(oldPath)) || !FitsSystemCodePage(VisibleText(newPath)))
        ++unheldNames_;
    Write(RenameLine(oldPath, newPath));
}

void RenameLog::Finish(const std::vector<std::u16string>& summaryLines, bool anyConverted,
                       const std::vector<std::u16string>& afterSummary) {
    if (anyConverted) Write(u"");
    for (const auto& line : summaryLines) Write(line);
    for (const auto& line : afterSummary) Write(line);
    if (writer_.IsOpen() && !writer_.Close()) complete_ = false;
}

bool AppendToLog(platform::ChangeLog& log, std::u16string_view heading,
                 const std::vector<std::u16string>& lines) {
    platform::FileIdentity now;
    // Another run's log, or one edited since, is left alone: its lines would not be ours.
    if (!platform::GetFileIdentity(log.path, now) || now != log.identity) return false;
    std::string bytes = "\r\n";
    (void)AppendToSystemCodePage(bytes, heading);
    bytes += "\r\n";
    for (const std::u16string& line : lines) {
        (void)AppendToSystemCodePage(bytes, line);
        bytes += "\r\n";
    }
    platform::AppendFile file;
    if (!file.Open(log.path, false)) return false;
    const bool written = file.Append(bytes).ok();
    const bool closed = file.Close().ok();
    if (!written || !closed || !platform::GetFileIdentity(log.path, log.identity)) return false;
    return true;
}

void RenameLog::Write(std::u16string_view line) {
    // A failed write never stops the run; it only makes the log incomplete.
    if (!writer_.WriteLine(line)) complete_ = false;
}

}  // namespace rivenor
