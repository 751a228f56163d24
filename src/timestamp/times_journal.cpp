#include "timestamp/times_journal.h"

#include "platform/file_system.h"
#include "platform/user_data.h"
#include "rename/journal_fields.h"
#include "rename/rename_journal.h"

namespace rivenor {

namespace {

using journal_fields::AppendNumber;
using journal_fields::ParseNumber;
using journal_fields::SplitTabs;

constexpr std::string_view kHeader = "Rivenor times journal 1";

void AppendTime(std::string& out, const std::optional<platform::FileTime>& time) {
    out += '\t';
    if (time) {
        AppendNumber(out, time->ticks);
    } else {
        out += '-';
    }
}

bool ParseTime(std::string_view text, std::optional<platform::FileTime>& time) {
    if (text == "-") {
        time.reset();
        return true;
    }
    platform::FileTime value;
    if (!ParseNumber(text, value.ticks)) return false;
    time = value;
    return true;
}

// A path below the folder: entries of it joined by the separator, never leading out.
bool IsBelowFolder(std::u16string_view path) {
    if (path.empty()) return false;
    const char16_t separator = platform::PathSeparator();
    for (std::size_t start = 0;;) {
        const std::size_t end = path.find(separator, start);
        const std::u16string_view part = path.substr(start, end - start);
        if (!platform::NameIsValidHere(part)) return false;
        if (end == std::u16string_view::npos) return true;
        start = end + 1;
    }
}

std::optional<TimesRecord> ParseRecord(std::string_view line) {
    const std::vector<std::string_view> f = SplitTabs(line);
    if (f.size() != 10 || f[0] != "T") return std::nullopt;
    std::optional<std::u16string> path = UnescapeJournalName(f[1]);
    TimesRecord record;
    std::optional<platform::FileTime> access, write;
    if (!path || !IsBelowFolder(*path) || !ParseNumber(f[2], record.Identity.device) ||
        !ParseNumber(f[3], record.Identity.file) || !ParseNumber(f[4], record.Identity.size) ||
        !ParseTime(f[5], record.Old.creation) || !ParseTime(f[6], access) || !access ||
        !ParseTime(f[7], write) || !write || !ParseTime(f[8], record.New.creation) ||
        !ParseTime(f[9], record.New.lastWrite)) {
        return std::nullopt;
    }
    record.Old.lastAccess = *access;
    record.Old.lastWrite = *write;
    record.Path = std::move(*path);
    return record;
}

}  // namespace

std::u16string TimesJournalPath(const std::u16string& folder) {
    std::u16string path = JournalPath(folder);
    constexpr std::u16string_view kJournal = u".journal";
    if (!path.ends_with(kJournal)) return {};
    path.resize(path.size() - kJournal.size());
    return path + u".times";
}

bool WriteTimesJournal(const TimesPlan& plan) {
    const std::u16string path = TimesJournalPath(plan.Folder);
    if (path.empty()) return false;
    const std::u16string root = platform::WithTrailingSeparator(plan.Folder);
    std::string bytes = std::string(kHeader) + "\r\n" + JournalFolderLines(plan.Folder);
    bytes.reserve(bytes.size() + plan.Entries.size() * 120);
    for (std::size_t i = 0; i < plan.Entries.size(); ++i) {
        const PlanEntry& entry = plan.Entries[i];
        if (entry.Outcome != PlanOutcome::Changes) continue;
        std::u16string below = plan.PathOf(i).substr(root.size());
        if (!below.empty() && below.back() == platform::PathSeparator()) below.pop_back();
        bytes += "T\t";
        bytes += EscapeJournalName(below);
        for (const std::uint64_t number :
             {entry.Identity.device, entry.Identity.file, entry.Identity.size}) {
            bytes += '\t';
            AppendNumber(bytes, number);
        }
        AppendTime(bytes, entry.Now.creation);
        AppendTime(bytes, entry.Now.lastAccess);
        AppendTime(bytes, entry.Now.lastWrite);
        AppendTime(bytes, entry.New.creation);
        AppendTime(bytes, entry.New.lastWrite);
        bytes += "\r\n";
    }
    bytes += "E\r\n";
    // Beside the rename journals, which may not have been made yet.
    const std::size_t folderEnd = path.rfind(platform::PathSeparator());
    if (folderEnd == std::u16string::npos ||
        !platform::CreateFolders(path.substr(0, folderEnd)).ok())
        return false;
    return platform::ReplaceFileContents(path, bytes).ok();
}

std::optional<TimesJournal> ReadTimesJournal(const std::u16string& folder) {
    const std::u16string path = TimesJournalPath(folder);
    std::string bytes;
    if (path.empty() || !platform::ReadWholeFile(path, bytes).ok()) return std::nullopt;
    TimesJournal journal;
    std::optional<platform::FolderIdentity> recorded;
    bool named = false, ended = false;
    std::size_t lineNumber = 0;
    for (std::size_t start = 0, end; (end = bytes.find('\n', start)) != std::string::npos;
         start = end + 1, ++lineNumber) {
        std::string_view line(bytes.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (lineNumber == 0) {
            if (line != kHeader) return std::nullopt;
        } else if (ended) {
            return std::nullopt;  // nothing follows the end
        } else if (line == "E") {
            ended = true;
        } else if (line.starts_with("F\t") && !named) {
            std::optional<std::u16string> name = UnescapeJournalName(line.substr(2));
            if (!name) return std::nullopt;
            journal.Folder = std::move(*name);
            named = true;
        } else if (line.starts_with("K\t") || line.starts_with("M\t")) {
            ReadJournalFolderLine(line, recorded);
        } else if (std::optional<TimesRecord> record = ParseRecord(line)) {
            journal.Records.push_back(std::move(*record));
        } else {
            // Records are input like any file: one that is not a plain object of the
            // folder makes the whole journal untrustworthy.
            journal.Refused = true;
        }
    }
    if (!named || !ended || !JournalIsOfFolder(journal.Folder, recorded, folder))
        return std::nullopt;
    if (journal.Refused) journal.Records.clear();
    return journal;
}

void RemoveTimesJournal(const std::u16string& folder) {
    const std::u16string path = TimesJournalPath(folder);
    if (!path.empty() && platform::PathExists(path)) (void)platform::DeleteFile(path);
}

}  // namespace rivenor
