/*
 * Keeps the old and new times of a batch in a text journal for its folder, reads such journals
 * back, and words the change for the history. The writer gathers records in pending_, opens the
 * file at the first one, and in End writes the end mark, enters the change in the history and
 * renames the file to the name the history gives. Until then the file has a temporary name, and
 * the destructor removes it if End never succeeded. Writer and reader must agree on the field
 * order and on "=" for a repeated field, which ties each record to those before it.
 */
#include "timestamp/times_journal.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "common/strings.h"
#include "platform/change_history.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/stored_text.h"
#include "platform/user_data.h"
#include "rename/journal_fields.h"
#include "rename/rename_journal.h"
#include "timestamp/date_time_text.h"

namespace rivenor {

namespace {

using journal_fields::ParseNumber;
using journal_fields::SplitTabs;

// The reader compares the first line with this text exactly, so altering it makes existing
// journals unreadable.
constexpr std::string_view kHeader = "Rivenor times journal 1";

// "-" is a valid answer, an absent time, so success does not mean that `time` holds a value;
// callers that need one check it as well.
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
        // For the last entry `end` is npos and substr stops at the end of the path. After a
        // trailing separator `start` equals the path's size, which substr still accepts, giving an
        // empty entry to judge.
        const std::size_t end = path.find(separator, start);
        const std::u16string_view part = path.substr(start, end - start);
        if (!platform::NameIsValidHere(part)) return false;
        if (end == std::u16string_view::npos) return true;
        start = end + 1;
    }
}

// The numbers of a record, as text; "=" in the journal repeats the field of the record
// before (the device, and the new times of picked values, are mostly the same).
using RecordFields = std::array<std::string, 8>;

// `previous` carries the field texts from record to record, so the lines must be parsed in file
// order and with none left out.
std::optional<TimesRecord> ParseRecord(std::string_view line, RecordFields& previous) {
    const std::vector<std::string_view> f = SplitTabs(line);
    // Ten fields: the letter, the path and the eight numbers in the order in which Add writes
    // them.
    if (f.size() != 10 || f[0] != "T") return std::nullopt;
    for (std::size_t k = 0; k < previous.size(); ++k) {
        const std::string_view field = f[k + 2];
        if (field != "=") {
            previous[k].assign(field);
        } else if (previous[k].empty()) {
            // Nothing to repeat yet, as for "=" in the first record.
            return std::nullopt;
        }
    }
    std::optional<std::u16string> path = UnescapeJournalName(f[1]);
    TimesRecord record;
    // Old access and write times are required, so they are read into optionals first and "-" is
    // refused for them. The old creation time and both new times may be absent.
    std::optional<platform::FileTime> access, write;
    const RecordFields& n = previous;
    if (!path || !IsBelowFolder(*path) || !ParseNumber(n[0], record.Identity.device) ||
        !ParseNumber(n[1], record.Identity.file) || !ParseNumber(n[2], record.Identity.size) ||
        !ParseTime(n[3], record.Old.creation) || !ParseTime(n[4], access) || !access ||
        !ParseTime(n[5], write) || !write || !ParseTime(n[6], record.New.creation) ||
        !ParseTime(n[7], record.New.lastWrite)) {
        return std::nullopt;
    }
    record.Old.lastAccess = *access;
    record.Old.lastWrite = *write;
    record.Path = std::move(*path);
    return record;
}

// A path as EscapeJournalName writes it; plain ASCII, as most are, is copied as it stands.
void AppendJournalPath(std::string& out, platform::NativeView path, std::u16string& converted) {
#ifdef _WIN32
    (void)converted;
    platform::AppendEscapedText(out, path);
#else
    // Bytes beyond ASCII fail this test whether char is signed (negative) or not (0x80 and up).
    // Such paths, and those with control characters or '%', are converted to UTF-16 and escaped;
    // `converted` is the caller's buffer, reused to spare an allocation per record.
    if (std::all_of(path.begin(), path.end(),
                    [](char c) { return c >= 0x20 && c < 0x7F && c != '%'; })) {
        out.append(path);
        return;
    }
    converted.clear();
    platform::AppendUtf16(converted, path);
    platform::AppendEscapedText(out, converted);
#endif
}

}  // namespace

// Walks from the back of the list to the first change not undone and lets it alone decide. If that
// is of another kind, the result is empty, even when a times change lies before it.
std::u16string TimesJournalPath(const std::u16string& folder) {
    const std::vector<platform::Change> changes = platform::ReadChanges(folder);
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
        if (change->State == platform::ChangeState::Undone) continue;
        return change->Kind == platform::ChangeKind::Times ? change->Journal : std::u16string();
    }
    return {};
}

TimesJournalWriter::TimesJournalWriter(std::u16string folder) : folder_(std::move(folder)) {
    // One batch at a time in a folder (its lock): the name while it is written is the
    // folder's own.
    const std::u16string base = platform::ChangeStoreBase(folder_);
    // Without a base path_ stays empty, and Open then fails at the first record.
    if (!base.empty()) path_ = base + u".times-new";
}

TimesJournalWriter::~TimesJournalWriter() {
    // Only a successful End sets ended_, so the file of a batch that failed or was abandoned is
    // removed here.
    if (ended_ || !file_.IsOpen()) return;
    (void)file_.Close();
    (void)platform::DeleteFile(path_);
}

bool TimesJournalWriter::Open() {
    // Beside the rename journals, which may not have been made yet.
    const std::size_t folderEnd = path_.rfind(platform::PathSeparator());
    if (path_.empty() || folderEnd == std::u16string::npos ||
        !platform::CreateFolders(path_.substr(0, folderEnd)).ok()) {
        return false;
    }
    if (!file_.Open(path_, true).ok()) return false;
    // Assigned, not appended: Open has to run before the first record goes into pending_. These
    // lines reach the file with the first Write.
    pending_ = std::string(kHeader) + "\r\n" + JournalFolderLines(folder_);
    return true;
}

// The text is dropped even when the append fails; failed_ then stays set, so no later record can
// follow a gap.
bool TimesJournalWriter::Write() {
    if (!file_.Append(pending_).ok()) failed_ = true;
    pending_.clear();
    return !failed_;
}

bool TimesJournalWriter::Add(platform::NativeView below, const ObjectState& state,
                             const PlanEntry& entry) {
    if (failed_) return false;
    if (!file_.IsOpen() && !Open()) {
        failed_ = true;
        return false;
    }
    // A folder may come with its separator at the end; it is recorded without it, so the reader's
    // check of each entry sees no empty last one.
    if (!below.empty() &&
        below.back() == static_cast<platform::NativeChar>(platform::PathSeparator()))
        below.remove_suffix(1);
    pending_ += "T\t";
    AppendJournalPath(pending_, below, name_);
    const PlannedTimes next = entry.New();
    // Up to 20 digits and a sign each; made on the stack, as a batch has millions.
    const auto time = [](const std::optional<platform::FileTime>& t) {
        // kKept stands for an absent time, which lets all eight fields be compared and stored as
        // plain integers.
        return t ? t->ticks : PlanEntry::kKept;
    };
    // The order is the one ParseRecord expects. The three identity numbers are unsigned; the cast
    // keeps their bits and is reversed when they are written.
    const std::int64_t numbers[] = {static_cast<std::int64_t>(state.Identity.device),
                                    static_cast<std::int64_t>(state.Identity.file),
                                    static_cast<std::int64_t>(state.Identity.size),
                                    time(state.Now.creation),
                                    state.Now.lastAccess.ticks,
                                    state.Now.lastWrite.ticks,
                                    time(next.creation),
                                    time(next.lastWrite)};
    // The fields are put together on the stack and added at once.
    char fields[8 * 22 + 2];
    // A field takes at most a tab and 20 characters, 21 of its 22 places, and the line end takes
    // the last two, so to_chars cannot run out of room and its error code is not looked at.
    char* out = fields;
    for (std::size_t k = 0; k < previous_.size(); ++k) {
        *out++ = '\t';
        // known_ is false for the first record, which is therefore written in full whatever
        // previous_ holds. Sizes 100, 100, 250 in a row are written as 100, =, 250.
        if (known_ && numbers[k] == previous_[k]) {
            *out++ = '=';
            continue;
        }
        previous_[k] = numbers[k];
        char* const end = fields + sizeof fields;
        // Only times can be absent: in the first three fields the same bits are an ordinary
        // number.
        if (numbers[k] == PlanEntry::kKept && k >= 3) {
            *out++ = '-';
        } else if (k < 3) {
            out = std::to_chars(out, end, static_cast<std::uint64_t>(numbers[k])).ptr;
        } else {
            out = std::to_chars(out, end, numbers[k]).ptr;
        }
    }
    known_ = true;
    ++records_;
    *out++ = '\r';
    *out++ = '\n';
    pending_.append(fields, out);
    // Text goes to the file in parts of at least 1048576 bytes, so a record may still be only in
    // memory when Add returns true.
    constexpr std::size_t kPart = 1 << 20;
    return pending_.size() < kPart || Write();
}

bool TimesJournalWriter::End(const std::u16string& what) {
    if (!failed_ && records_ == 0 && !file_.IsOpen()) {
        ended_ = true;  // nothing changes: nothing for the history
        return true;
    }
    if (failed_ || (!file_.IsOpen() && !Open())) return false;
    pending_ += "E\r\n";
    // The journal is complete, synced and closed before the history learns of it, so no entry can
    // point to a journal still being written.
    if (!Write() || !file_.Sync().ok() || !file_.Close().ok()) {
        (void)platform::DeleteFile(path_);
        return false;
    }
    platform::Change change;
    change.Kind = platform::ChangeKind::Times;
    change.When = platform::CurrentLocalTime();
    change.Process = platform::ProcessId();
    change.Objects = records_;
    change.What = what;
    // Number and Journal are not set here: AddChange supplies them, and the steps below depend on
    // both.
    if (!platform::AddChange(folder_, change).ok()) {
        (void)platform::DeleteFile(path_);
        return false;
    }
    // A file under the new change's name is no change of this history (one of a removed
    // folder whose number this one has now).
    if (platform::PathExists(change.Journal)) (void)platform::DeleteFile(change.Journal);
    // If the rename fails, the entry just added is taken back, or the history would list a change
    // without its journal.
    if (!platform::RenameNoReplace(path_, change.Journal).ok()) {
        (void)platform::DeleteFile(path_);
        platform::ForgetChange(folder_, change.Number);
        return false;
    }
    path_ = change.Journal;
    ended_ = true;
    platform::KeepStoreWithinLimit(path_);
    return true;
}

std::optional<TimesJournal> ReadTimesJournal(const std::u16string& folder) {
    const std::u16string path = TimesJournalPath(folder);
    if (path.empty()) return std::nullopt;
    return ReadTimesJournalAt(path, folder);
}

std::optional<TimesJournal> ReadTimesJournalAt(const std::u16string& path,
                                               const std::u16string& folder) {
    std::string bytes;
    if (path.empty() || !platform::ReadWholeFile(path, bytes).ok()) return std::nullopt;
    TimesJournal journal;
    std::optional<platform::FolderIdentity> recorded;
    RecordFields previous;
    bool named = false, ended = false;
    std::size_t lineNumber = 0;
    // Only lines closed by a line feed are looked at. A file cut off in the middle of a line thus
    // lacks its "E" line and is rejected after the loop.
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
            // Only the first "F" line names the folder; a second one falls through to ParseRecord,
            // fails there and marks the journal as refused.
            std::optional<std::u16string> name = UnescapeJournalName(line.substr(2));
            if (!name) return std::nullopt;
            journal.Folder = std::move(*name);
            named = true;
        } else if (line.starts_with("K\t") || line.starts_with("M\t")) {
            ReadJournalFolderLine(line, recorded);
        } else if (std::optional<TimesRecord> record = ParseRecord(line, previous)) {
            journal.Records.push_back(std::move(*record));
        } else {
            // Records are input like any file: one that is not a plain object of the
            // folder makes the whole journal untrustworthy.
            journal.Refused = true;
        }
    }
    // No value means there is no complete journal of this folder. A refused one is still returned,
    // but flagged and without records, so that callers can tell the two apart and none of its
    // records can be applied.
    if (!named || !ended || !JournalIsOfFolder(journal.Folder, recorded, folder))
        return std::nullopt;
    if (journal.Refused) journal.Records.clear();
    return journal;
}

std::u16string TimesChangeText(const TimestampRequest& request) {
    std::u16string text;
    switch (request.Source) {
        case TimeSource::Picked: {
            const auto picked = [&](const char16_t* kind, const platform::LocalDateTime& t) {
                if (!text.empty()) text += u"、";
                text += kind + FormatDateTime(t);
            };
            if (request.SetCreation) picked(u"作成日時 ", request.CreationLocal);
            if (request.SetLastWrite) picked(u"更新日時 ", request.LastWriteLocal);
            return u"タイムスタンプの変更: 指定した日時（" + text + u"）";
        }
        case TimeSource::DateTaken:
            text = u"撮影日時";
            break;
        case TimeSource::NameDate:
            text = u"ファイル名の日付";
            break;
        case TimeSource::ReferenceFile:
            text = u"基準ファイルの日時「" + request.ReferencePath + u"」";
            break;
        case TimeSource::Shift: {
            const std::int64_t seconds = request.ShiftSeconds;
            // Subtracting from zero in unsigned arithmetic gives the magnitude even of the
            // smallest 64-bit value, whose signed negation would overflow.
            const std::uint64_t size = seconds < 0 ? 0 - static_cast<std::uint64_t>(seconds)
                                                   : static_cast<std::uint64_t>(seconds);
            // Right for values below 100; those passed are at most 23, 59 and 59.
            const auto two = [](std::uint64_t n) {
                return std::u16string{static_cast<char16_t>(u'0' + n / 10),
                                      static_cast<char16_t>(u'0' + n % 10)};
            };
            text = u"日時をずらす ";
            text += seconds < 0 ? u'-' : u'+';
            // -93784 seconds become "-1 02:03:04": one day, then 7384 seconds for the clock. Below
            // 86400 the day part is left out; both are forms ParseTimeShift reads.
            if (size >= 86400)
                text += FormatDecimal(static_cast<std::int64_t>(size / 86400)) + u" ";
            text += two(size % 86400 / 3600) + u":" + two(size % 3600 / 60) + u":" + two(size % 60);
            break;
        }
    }
    // Picked has returned already, since its text names each kind beside its value; the other
    // sources add the kinds here.
    const std::u16string kinds = request.SetCreation && request.SetLastWrite ? u"作成日時と更新日時"
                                 : request.SetCreation                       ? u"作成日時"
                                                                             : u"更新日時";
    return u"タイムスタンプの変更: " + text + u"（" + kinds + u"）";
}

}  // namespace rivenor
