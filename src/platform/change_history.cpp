/*
 * Keeps a list of changes for each folder as a text file in the user's undo store, one
 * tab-separated line a change, next to the journals the lines name. ReadChanges parses the list
 * and matches it against the journals that exist; adding, updating and forgetting a change read
 * the whole list, alter it and replace the file through WriteChanges. Journals are only named,
 * looked for and deleted here, not written. The list's numbers rise from oldest to newest, and
 * much of the code relies on that. One mutex guards the limits and the stepper held in memory.
 */
#include "platform/change_history.h"

#include <algorithm>
#include <charconv>
#include <mutex>

#include "common/strings.h"
#include "platform/file_system.h"
#include "platform/stored_text.h"
#include "platform/user_data.h"

namespace rivenor::platform {

namespace {

// Compared exactly with the first line of a list: with another text here, lists already on disk
// read as empty.
constexpr std::string_view kHeader = "Rivenor history 1";

// Guards both Limits() and TimesStepper(). Those two hand out bare references, so the lock must be
// taken before calling them.
std::mutex& LimitsMutex() {
    static std::mutex mutex;
    return mutex;
}
ChangeLimits& Limits() {
    static ChangeLimits limits;
    return limits;
}

template <class Number>
void AppendNumber(std::string& out, Number value) {
    // Room for any 64-bit value: at most 20 characters, sign included, which is why the result of
    // to_chars is not checked.
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// The whole field must be a number, so "" and "12x" fail. A failed call may still have changed
// `value`, so the caller must discard it.
template <class Number>
bool ParseNumber(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Empty fields are kept, so positions stay fixed: "a\t\tb" gives three fields and an empty line
// gives one. The views point into `line` and must not outlive its text.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

std::u16string HistoryPath(const std::u16string& folder) {
    const std::u16string base = ChangeStoreBase(folder);
    return base.empty() ? base : base + u".history";
}

// "x.3.journal" gives "x.3.summary"; a name without that ending just has ".summary" added.
std::u16string SummaryOf(const std::u16string& journal) {
    constexpr std::u16string_view kJournal = u".journal";
    return (journal.ends_with(kJournal) ? journal.substr(0, journal.size() - kJournal.size())
                                        : journal) +
           u".summary";
}

void RemoveJournalFiles(const std::u16string& journal) {
    // A journal left behind is refused by its own checks, or taken by the store's limit.
    if (PathExists(journal)) (void)DeleteFile(journal);
    if (const std::u16string summary = SummaryOf(journal); PathExists(summary))
        (void)DeleteFile(summary);
}

// Packs the time as decimal digits: 5 March 2024, 14:07:09 becomes 20240305140709. Year 0 stands
// for no time and is written as 0.
std::uint64_t WhenNumber(const LocalDateTime& t) {
    if (t.year == 0) return 0;
    return ((((static_cast<std::uint64_t>(t.year) * 100 + t.month) * 100 + t.day) * 100 + t.hour) *
                100 +
            t.minute) *
               100 +
           t.second;
}

// Takes two digits at a time from the right, the reverse of WhenNumber, and leaves the rest as the
// year; 0 gives back a default time.
LocalDateTime WhenOf(std::uint64_t n) {
    LocalDateTime t;
    if (n == 0) return t;
    t.second = static_cast<int>(n % 100), n /= 100;
    t.minute = static_cast<int>(n % 100), n /= 100;
    t.hour = static_cast<int>(n % 100), n /= 100;
    t.day = static_cast<int>(n % 100), n /= 100;
    t.month = static_cast<int>(n % 100), n /= 100;
    t.year = static_cast<int>(n);
    return t;
}

char StateLetter(ChangeState state) {
    return state == ChangeState::Done ? 'D' : state == ChangeState::Undone ? 'U' : 'P';
}

// Writes the 14 fields that ParseChange reads by position, so the two must change together.
// ParseChange refuses any other count, so one more field would make it skip the lines already on
// disk.
std::string FormatChange(const Change& change) {
    std::string out = "C\t";
    AppendNumber(out, change.Number);
    out += change.Kind == ChangeKind::Times ? "\tT\t" : "\tR\t";
    AppendNumber(out, WhenNumber(change.When));
    out += '\t';
    AppendNumber(out, change.Process);
    out += '\t';
    AppendNumber(out, change.Objects);
    out += '\t';
    out += StateLetter(change.State);
    out += '\t';
    // Only the file name is stored; ParseChange puts the current store folder in front, so the
    // list does not depend on where the store lies.
    const std::size_t slash = change.Journal.find_last_of(PathSeparator());
    AppendEscapedText(out, slash == std::u16string::npos
                               ? std::u16string_view(change.Journal)
                               : std::u16string_view(change.Journal).substr(slash + 1));
    out += '\t';
    AppendEscapedText(out, change.What);
    // Without a log an empty path and default numbers are written, which keeps the field count;
    // ParseChange reads the empty path as no log.
    const ChangeLog log = change.Log.value_or(ChangeLog{});
    out += '\t';
    AppendEscapedText(out, log.path);
    for (const std::uint64_t n : {log.identity.device, log.identity.file, log.identity.size}) {
        out += '\t';
        AppendNumber(out, n);
    }
    out += '\t';
    AppendNumber(out, log.identity.modified);
    out += "\r\n";
    return out;
}

// One field that does not parse refuses the whole line, so a caller never gets a half-filled
// change. The journal must be a bare name without a separator, as FormatChange writes it.
std::optional<Change> ParseChange(std::string_view line, const std::u16string& store) {
    const std::vector<std::string_view> f = Fields(line);
    if (f.size() != 14 || f[0] != "C" || f[6].size() != 1) return std::nullopt;
    Change change;
    std::uint64_t when = 0;
    const std::optional<std::u16string> journal = UnescapeStoredText(f[7]);
    std::optional<std::u16string> what = UnescapeStoredText(f[8]);
    std::optional<std::u16string> log = UnescapeStoredText(f[9]);
    ChangeLog written;
    if (!ParseNumber(f[1], change.Number) || (f[2] != "R" && f[2] != "T") ||
        !ParseNumber(f[3], when) || !ParseNumber(f[4], change.Process) ||
        !ParseNumber(f[5], change.Objects) || !journal || journal->empty() ||
        journal->find(PathSeparator()) != std::u16string::npos || !what || !log ||
        !ParseNumber(f[10], written.identity.device) ||
        !ParseNumber(f[11], written.identity.file) || !ParseNumber(f[12], written.identity.size) ||
        !ParseNumber(f[13], written.identity.modified)) {
        return std::nullopt;
    }
    const char state = f[6][0];
    if (state != 'D' && state != 'U' && state != 'P') return std::nullopt;
    change.State = state == 'D'   ? ChangeState::Done
                   : state == 'U' ? ChangeState::Undone
                                  : ChangeState::PartlyUndone;
    change.Kind = f[2] == "T" ? ChangeKind::Times : ChangeKind::Rename;
    change.When = WhenOf(when);
    change.Journal = store + PathSeparator() + *journal;
    change.What = std::move(*what);
    if (!log->empty()) {
        written.path = std::move(*log);
        change.Log = std::move(written);
    }
    return change;
}

std::optional<FolderIdentity> IdentityOf(const std::u16string& folder) {
    FolderIdentity identity;
    if (!GetFolderIdentity(folder, identity)) return std::nullopt;
    return identity;
}

std::string FormatHistory(const std::u16string& folder, const std::vector<Change>& changes) {
    std::string out = std::string(kHeader) + "\r\n";
    // The K line records which folder the list belongs to. When the identity cannot be read the
    // line is left out, and ParseHistory then takes the list without that check.
    if (const std::optional<FolderIdentity> id = IdentityOf(folder)) {
        out += "K\t";
        AppendNumber(out, id->device);
        out += '\t';
        AppendNumber(out, id->file);
        out += '\t';
        AppendNumber(out, id->created);
        out += "\r\n";
    }
    for (const Change& change : changes) out += FormatChange(change);
    return out;
}

// The changes as the file lists them; none when it is missing, not a history, or that of
// a removed folder whose number the folder has now.
std::vector<Change> ParseHistory(std::string_view bytes, const std::u16string& folder) {
    std::vector<Change> changes;
    const std::u16string store = ChangeStoreFolder();
    std::size_t lineNumber = 0;
    // Only text ended by a line feed counts as a line, so a last line cut short is ignored.
    for (std::size_t start = 0, end; (end = bytes.find('\n', start)) != std::string::npos;
         start = end + 1, ++lineNumber) {
        std::string_view line(bytes.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (lineNumber == 0) {
            if (line != kHeader) return {};
        } else if (line.starts_with("K\t")) {
            const std::vector<std::string_view> f = Fields(line);
            FolderIdentity recorded;
            const std::optional<FolderIdentity> now = IdentityOf(folder);
            // The list is thrown away only when the K line parses fully, the folder can be
            // identified now and the creation times are comparable and differ. In any other case
            // it is kept.
            if (f.size() == 4 && ParseNumber(f[1], recorded.device) &&
                ParseNumber(f[2], recorded.file) && ParseNumber(f[3], recorded.created) && now &&
                recorded.BothCreated(*now) && recorded.created != now->created) {
                return {};
            }
        } else if (std::optional<Change> change = ParseChange(line, store)) {
            // Numbers must rise: lines numbered 1, 3, 2 are read as 1, 3. ReadChanges takes the
            // last entry's number as the highest. Lines that do not parse are skipped without
            // losing the rest.
            if (changes.empty() || change->Number > changes.back().Number)
                changes.push_back(std::move(*change));
        }
    }
    return changes;
}

}  // namespace

namespace {
ChangeStepper& TimesStepper() {
    static ChangeStepper stepper;
    return stepper;
}
}  // namespace

// Only the Times kind has a stepper slot; for another kind the call does nothing.
void SetChangeStepper(ChangeKind kind, ChangeStepper stepper) {
    const std::lock_guard<std::mutex> lock(LimitsMutex());
    if (kind == ChangeKind::Times) TimesStepper() = std::move(stepper);
}

// Returns a copy made under the lock, so the caller runs the stepper without holding the mutex.
// Other kinds get a default-constructed one.
ChangeStepper ChangeStepperOf(ChangeKind kind) {
    const std::lock_guard<std::mutex> lock(LimitsMutex());
    return kind == ChangeKind::Times ? TimesStepper() : ChangeStepper();
}

void SetChangeLimits(const ChangeLimits& limits) {
    const std::lock_guard<std::mutex> lock(LimitsMutex());
    Limits() = limits;
}

ChangeLimits CurrentChangeLimits() {
    const std::lock_guard<std::mutex> lock(LimitsMutex());
    return Limits();
}

std::u16string ChangeStoreFolder() {
    const std::u16string data = UserDataFolder();
    // No separator is added, so this counts on UserDataFolder ending with one.
    return data.empty() ? data : data + u"undo";
}

std::u16string LegacyChangeStoreBase(const std::u16string& folder) {
    const std::u16string store = ChangeStoreFolder();
    if (store.empty()) return store;
    // FNV-1a over the folder as the platform compares names.
    std::uint64_t hash = 14695981039346656037ull;
    // Each UTF-16 unit is hashed low byte first, whatever the machine's byte order. The result
    // becomes a file name, so a change to the hash or its input loses touch with existing files.
    for (const char16_t c : FolderNameKey(folder)) {
        for (const unsigned byte :
             {static_cast<unsigned>(c & 0xFF), static_cast<unsigned>(c >> 8)}) {
            hash = (hash ^ byte) * 1099511628211ull;
        }
    }
    return store + PathSeparator() + Hex16Text(hash);
}

// Named by the folder's device and file numbers rather than its path, so a rename that keeps those
// numbers keeps the history. A folder that cannot be identified, or whose identity has a nonzero
// mount, is named by the hash of its path instead.
std::u16string ChangeStoreBase(const std::u16string& folder) {
    const std::u16string store = ChangeStoreFolder();
    if (store.empty()) return store;
    const std::optional<FolderIdentity> identity = IdentityOf(folder);
    if (!identity || identity->mount != 0) return LegacyChangeStoreBase(folder);
    return store + PathSeparator() + Hex16Text(identity->device) + u"-" + Hex16Text(identity->file);
}

std::vector<Change> ReadChanges(const std::u16string& folder) {
    const std::u16string path = HistoryPath(folder);
    if (path.empty()) return {};
    std::string bytes;
    std::vector<Change> changes;
    if (ReadWholeFile(path, bytes)) changes = ParseHistory(bytes, folder);
    // Journals are also deleted without touching the list, by KeepStoreWithinLimit for one, so an
    // entry whose journal is gone is dropped here.
    std::erase_if(changes, [](const Change& change) { return !PathExists(change.Journal); });
    const auto adopt = [&](const std::u16string& journal) {
        if (!PathExists(journal) ||
            std::any_of(changes.begin(), changes.end(),
                        [&](const Change& change) { return change.Journal == journal; })) {
            return;
        }
        // Only the number and journal are known; the other fields keep their defaults. The entry
        // reaches the disk with the next write of the list.
        Change adopted;
        adopted.Number = changes.empty() ? 1 : changes.back().Number + 1;
        adopted.Journal = journal;
        changes.push_back(std::move(adopted));
    };
    // A journal the list does not name yet: one of a version without a history, and the
    // next change's, whose line a power cut took (a new list is not flushed to disk).
    adopt(SingleJournalPath(folder));
    // Worked out after the first adoption, which may have added an entry: with 4 as the last
    // number it looks for ".5.journal", but for ".6.journal" if the single journal has just become
    // 5.
    const std::uint64_t next = changes.empty() ? 1 : changes.back().Number + 1;
    adopt(ChangeStoreBase(folder) + u"." + FormatDecimal(static_cast<std::int64_t>(next)) +
          u".journal");
    return changes;
}

FsResult WriteChanges(const std::u16string& folder, const std::vector<Change>& changes) {
    const std::u16string path = HistoryPath(folder);
    if (path.empty()) return FsResult::Failure(0);
    // The store may not exist yet on first use, and the list is written inside it.
    if (const FsResult made = CreateFolders(ChangeStoreFolder()); !made) return made;
    return ReplaceFileContents(path, FormatHistory(folder, changes));
}

// Fills in the Number and Journal of the caller's change. The journal itself must be written after
// this returns, as its name can equal that of a dropped one deleted below, and before the next
// ReadChanges, which drops entries without a journal.
FsResult AddChange(const std::u16string& folder, Change& change) {
    const std::u16string base = ChangeStoreBase(folder);
    if (base.empty()) return FsResult::Failure(0);
    std::vector<Change> changes = ReadChanges(folder);
    std::vector<std::u16string> dropped;
    // Undone changes at the end make way for the new one; the loop stops at the first that is done
    // or partly undone. With 1 done and 2 and 3 undone, both go and the new change becomes number
    // 2.
    while (!changes.empty() && changes.back().State == ChangeState::Undone) {
        dropped.push_back(changes.back().Journal);
        changes.pop_back();
    }
    std::uint64_t number = 1;
    for (const Change& kept : changes) number = std::max(number, kept.Number + 1);
    change.Number = number;
    // A timestamp batch's journal is not one a history that lost its line takes in as a
    // rename run's.
    change.Journal = base + u"." + FormatDecimal(static_cast<std::int64_t>(number)) +
                     (change.Kind == ChangeKind::Times ? u".times.journal" : u".journal");
    changes.push_back(change);
    // At least 1, so that a limit of 0 does not push out the change just added. The oldest entries
    // go first.
    const std::size_t limit = std::max<std::size_t>(1, CurrentChangeLimits().Changes);
    while (changes.size() > limit) {
        dropped.push_back(changes.front().Journal);
        changes.erase(changes.begin());
    }
    // Journals are deleted only once the new list is on file; if the write fails, the old list
    // still finds all of its journals.
    if (const FsResult written = WriteChanges(folder, changes); !written) return written;
    for (const std::u16string& journal : dropped) RemoveJournalFiles(journal);
    return FsResult::Success();
}

// A number not in the list, perhaps because its journal is gone, changes nothing; the list is
// still written back and that result returned.
FsResult UpdateChange(const std::u16string& folder, const Change& change) {
    std::vector<Change> changes = ReadChanges(folder);
    for (Change& kept : changes) {
        if (kept.Number == change.Number) kept = change;
    }
    return WriteChanges(folder, changes);
}

void ForgetChange(const std::u16string& folder, std::uint64_t number) {
    std::vector<Change> changes = ReadChanges(folder);
    const auto found = std::find_if(changes.begin(), changes.end(),
                                    [&](const Change& change) { return change.Number == number; });
    if (found == changes.end()) return;
    // Copied first, as erase invalidates `found`.
    const std::u16string journal = found->Journal;
    changes.erase(found);
    // Not written: the journal's absence drops it from the history all the same.
    (void)WriteChanges(folder, changes);
    RemoveJournalFiles(journal);
}

// Works on the journals of all folders together and leaves their lists alone, since ReadChanges
// drops entries whose journal is gone. `keep` is passed over even if the store then stays above
// the limit.
void KeepStoreWithinLimit(const std::u16string& keep) {
    const std::u16string store = ChangeStoreFolder();
    if (store.empty()) return;
    struct Kept {
        std::u16string path;
        FileIdentity identity;
    };
    std::vector<Kept> journals;
    std::uint64_t total = 0;
    (void)EnumerateFolder(store, [&](std::u16string_view name, std::uint32_t) {
        if (!name.ends_with(u".journal")) return;
        Kept journal{store + PathSeparator() + std::u16string(name), {}};
        // A journal whose identity cannot be read is neither counted nor deleted.
        if (!GetFileIdentity(journal.path, journal.identity)) return;
        total += journal.identity.size;
        journals.push_back(std::move(journal));
    });
    const std::uint64_t limit = CurrentChangeLimits().Bytes;
    if (total <= limit) return;
    // Least recently modified first. With sizes 60, 50 and 30 in that order and a limit of 100,
    // the total of 140 falls to 80 after the first, and the other two stay.
    std::sort(journals.begin(), journals.end(), [](const Kept& a, const Kept& b) {
        return a.identity.modified < b.identity.modified;
    });
    for (const Kept& journal : journals) {
        if (total <= limit) break;
        if (journal.path == keep) continue;
        RemoveJournalFiles(journal.path);
        total -= journal.identity.size;
    }
}

}  // namespace rivenor::platform
