#include "rename/rename_journal.h"

#include <algorithm>
#include <charconv>

#include "common/message_box.h"
#include "common/strings.h"
#include "platform/change_history.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/stored_text.h"
#include "platform/user_data.h"
#include "rename/journal_fields.h"

namespace rivenor {

namespace {

using journal_fields::AppendNumber;
using journal_fields::ParseNumber;
using journal_fields::SplitTabs;

constexpr std::string_view kHeader = "Rivenor rename journal 1";
// A name an undo may give or look for: one entry of the folder (no separator, NUL, "."
// or ".."), never a path that leads out of it or into another folder. Windows takes no new
// name ending in a dot or blank, yet a folder may hold one (made through the long form of
// its path) and a run may have renamed it: such a name stays an entry's.
bool IsEntryName(std::u16string_view name) {
    if (platform::NameIsValidHere(name)) return true;
    const std::size_t end = name.find_last_not_of(u". ");
    return end != std::u16string_view::npos && end + 1 < name.size() &&
           platform::NameIsValidHere(name.substr(0, end + 1));
}

std::optional<JournalEntry> ParseEntry(std::string_view line) {
    const std::vector<std::string_view> f = SplitTabs(line);
    if (f.size() != 7 || f[0] != "R") return std::nullopt;
    std::optional<std::u16string> from = UnescapeJournalName(f[1]);
    std::optional<std::u16string> to = UnescapeJournalName(f[2]);
    JournalEntry entry;
    if (!from || !to || !ParseNumber(f[3], entry.Identity.device) ||
        !ParseNumber(f[4], entry.Identity.file) || !ParseNumber(f[5], entry.Identity.size) ||
        !ParseNumber(f[6], entry.Identity.modified)) {
        return std::nullopt;
    }
    entry.From = std::move(*from);
    entry.To = std::move(*to);
    return entry;
}

// The folder's identity, where it can be read.
std::optional<platform::FolderIdentity> FolderIdentity(const std::u16string& folder) {
    platform::FolderIdentity identity;
    if (!platform::GetFolderIdentity(folder, identity)) return std::nullopt;
    return identity;
}

void AppendRecord(std::string& out, std::u16string_view from, std::u16string_view to,
                  const platform::FileIdentity& identity) {
    out += "R\t";
    platform::AppendEscapedText(out, from);
    out += '\t';
    platform::AppendEscapedText(out, to);
    out += '\t';
    AppendNumber(out, identity.device);
    out += '\t';
    AppendNumber(out, identity.file);
    out += '\t';
    AppendNumber(out, identity.size);
    out += '\t';
    AppendNumber(out, identity.modified);
    out += "\r\n";
}

// "O", the number of the first record, and a letter per record from there on.
void ApplyOutcomes(std::string_view line, std::vector<JournalEntry>& entries) {
    const std::vector<std::string_view> f = SplitTabs(line);
    std::size_t first = 0;
    if (f.size() != 3 || f[0] != "O" || !ParseNumber(f[1], first) || first >= entries.size()) {
        return;
    }
    const std::size_t count = std::min(f[2].size(), entries.size() - first);
    for (std::size_t k = 0; k < count; ++k) {
        const char letter = f[2][k];
        JournalEntry& entry = entries[first + k];
        if (entry.Outcome != JournalEntry::Result::Unknown || (letter != 'D' && letter != 'X')) {
            continue;
        }
        entry.Outcome = letter == 'D' ? JournalEntry::Result::Done : JournalEntry::Result::Failed;
    }
}

}  // namespace

std::string EscapeJournalName(std::u16string_view name) { return platform::EscapeStoredText(name); }

std::optional<std::u16string> UnescapeJournalName(std::string_view text) {
    return platform::UnescapeStoredText(text);
}

std::u16string JournalPath(const std::u16string& folder) {
    // The change an undo would take back; a folder without one keeps the single journal of
    // a program without a history there.
    const std::vector<platform::Change> changes = platform::ReadChanges(folder);
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
        if (change->Kind == platform::ChangeKind::Rename &&
            change->State != platform::ChangeState::Undone) {
            return change->Journal;
        }
    }
    return platform::SingleJournalPath(folder);
}

namespace {

// Whether a journal that names `recorded` as its folder is that of `folder`. A removed
// folder's number may be given to a folder made later: the creation time tells them
// apart where the volume keeps one; elsewhere the path the journal was written through
// must still lead to this folder (so a link to it or from it does, an old path left
// empty or taken by another folder does not). Journals of earlier versions go by the
// path as spelt.
bool Belongs(const Journal& journal, const std::optional<platform::FolderIdentity>& recorded,
             const std::u16string& folder,
             const std::optional<platform::FolderIdentity>& identity) {
    if (!recorded || !identity) {
        return platform::FolderNameKey(journal.Folder) == platform::FolderNameKey(folder);
    }
    if (!recorded->SameNumber(*identity)) return false;
    if (recorded->BothCreated(*identity)) return recorded->created == identity->created;
    const std::optional<platform::FolderIdentity> writtenThrough = FolderIdentity(journal.Folder);
    return writtenThrough && writtenThrough->SameNumber(*identity);
}

std::optional<Journal> ParseJournal(std::string_view bytes, const std::u16string& folder,
                                    const std::optional<platform::FolderIdentity>& identity) {
    Journal journal;
    std::optional<platform::FolderIdentity> recorded;  // the folder's, as the journal names it
    std::size_t lineNumber = 0;
    // Only whole lines count: a record cut short was never followed by its rename.
    for (std::size_t start = 0, end; (end = bytes.find('\n', start)) != std::string::npos;
         start = end + 1, ++lineNumber) {
        std::string_view line(bytes.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (lineNumber == 0) {
            if (line != kHeader) return std::nullopt;
            continue;
        }
        if (lineNumber == 1) {
            std::optional<std::u16string> named =
                line.starts_with("F\t") ? UnescapeJournalName(line.substr(2)) : std::nullopt;
            if (!named) return std::nullopt;
            journal.Folder = std::move(*named);
            continue;
        }
        journal.Finished = line == "E";
        if (line == "U" || line == "A") {
            journal.RunRecords = std::min(journal.RunRecords, journal.Entries.size());
        } else if (line.starts_with("O\t")) {
            ApplyOutcomes(line, journal.Entries);
        } else if (line == "D" || line == "X") {
            if (!journal.Entries.empty() &&
                journal.Entries.back().Outcome == JournalEntry::Result::Unknown) {
                journal.Entries.back().Outcome =
                    line == "D" ? JournalEntry::Result::Done : JournalEntry::Result::Failed;
            }
        } else if (line.starts_with("K\t")) {
            const std::vector<std::string_view> f = SplitTabs(line);
            platform::FolderIdentity id;
            if (f.size() == 4 && ParseNumber(f[1], id.device) && ParseNumber(f[2], id.file) &&
                ParseNumber(f[3], id.created)) {
                recorded = id;
            }
        } else if (line.starts_with("M\t")) {
            if (recorded) ParseNumber(line.substr(2), recorded->mount);
        } else if (line.starts_with("G\t")) {
            std::size_t record = 0;
            if (ParseNumber(line.substr(2), record) && record < journal.Entries.size()) {
                journal.Entries[record].Gone = true;
            }
        } else if (line.starts_with("R\t")) {
            std::optional<JournalEntry> entry = ParseEntry(line);
            // Records are input like any file: one that is not a plain rename within the
            // folder makes the whole journal untrustworthy.
            if (!entry || !IsEntryName(entry->From) || !IsEntryName(entry->To)) {
                journal.Refused = true;
                continue;
            }
            journal.Entries.push_back(std::move(*entry));
        }
    }
    if (lineNumber < 2) return std::nullopt;
    if (journal.Refused) journal.Entries.clear();
    journal.RunRecords = std::min(journal.RunRecords, journal.Entries.size());
    journal.Remounted =
        recorded && identity && recorded->mount != 0 && recorded->mount != identity->mount;
    if (journal.Remounted) {
        // The numbers that would tell the folder are new too: its path as spelt decides.
        if (platform::FolderNameKey(journal.Folder) != platform::FolderNameKey(folder)) {
            return std::nullopt;
        }
        return journal;
    }
    if (!Belongs(journal, recorded, folder, identity)) return std::nullopt;
    return journal;
}

void RemoveSummary(const std::u16string& journalPath) {
    const std::u16string summary = JournalSummaryPath(journalPath);
    // A summary left behind is checked against its journal before use, so it costs nothing.
    if (platform::PathExists(summary)) (void)platform::DeleteFile(summary);
}

// Earlier versions named a journal after the spelling of its folder's path: one found so
// is moved to where this version looks, and read there from then on.
void AdoptLegacyJournalAt(const std::u16string& folder, const std::u16string& path) {
    const std::u16string base = platform::LegacyChangeStoreBase(folder);
    const std::u16string legacy = base.empty() ? base : base + u".journal";
    if (legacy == path || platform::PathExists(path) || !platform::PathExists(legacy)) return;
    std::string bytes;
    if (!platform::ReadWholeFile(legacy, bytes) ||
        !ParseJournal(bytes, folder, FolderIdentity(folder))) {
        return;
    }
    (void)platform::RenameNoReplace(legacy, path);
}

}  // namespace

void AdoptEarlierJournal(const std::u16string& folder) {
    AdoptLegacyJournalAt(folder, platform::SingleJournalPath(folder));
}

std::optional<Journal> ReadJournal(const std::u16string& folder) {
    AdoptEarlierJournal(folder);
    return ReadJournalAt(JournalPath(folder), folder);
}

std::optional<Journal> ReadJournalAt(const std::u16string& path, const std::u16string& folder) {
    if (path.empty()) return std::nullopt;
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes)) return std::nullopt;
    return ParseJournal(bytes, folder, FolderIdentity(folder));
}

bool HoldFolder(platform::FolderLock& lock, const std::u16string& folder, MessageHost& host) {
    if (lock.Acquire(folder, platform::kFolderLockWait) != platform::FolderLock::Outcome::Busy)
        return true;
    host.ShowMessage(
        Notice(u"このフォルダは別の処理で変換中です。終わってからもう一度行ってください。",
               MessageIcon::Warning));
    return false;
}

void RemoveJournal(const std::u16string& folder) {
    const std::u16string path = JournalPath(folder);
    if (path.empty()) return;
    for (const platform::Change& change : platform::ReadChanges(folder)) {
        if (change.Journal == path) platform::ForgetChange(folder, change.Number);
    }
    RemoveSummary(path);
    // A journal that stays is refused once its folder has changed; nothing to tell here.
    if (platform::PathExists(path)) (void)platform::DeleteFile(path);
}

std::optional<JournalSummary> ReadJournalSummary(const std::u16string& folder) {
    const std::optional<platform::FolderIdentity> identity = FolderIdentity(folder);
    // Folders whose numbers do not outlast a mount keep none (see JournalPath).
    if (!identity || identity->mount != 0) return std::nullopt;
    const std::u16string path = JournalPath(folder);
    std::string bytes;
    if (path.empty() || !platform::ReadWholeFile(JournalSummaryPath(path), bytes))
        return std::nullopt;
    std::optional<JournalSummary> summary = ParseJournalSummary(bytes);
    platform::FileIdentity journal;
    if (!summary || !platform::GetFileIdentity(path, journal) ||
        journal.size != summary->journalSize || journal.modified != summary->journalModified) {
        return std::nullopt;
    }
    Journal header;
    header.Folder = summary->folder;
    if (!Belongs(header, summary->recorded, folder, identity)) return std::nullopt;
    return summary;
}

JournalWriter::JournalWriter(std::u16string folder, Mode mode, std::u16string what)
    : folder_(std::move(folder)), mode_(mode), what_(std::move(what)) {}

JournalWriter::JournalWriter(std::u16string folder, std::u16string path, Phase phase)
    : folder_(std::move(folder)), path_(std::move(path)), mode_(Mode::Continue), phase_(phase) {}

// A new run is a new change of the folder's history, unless the newest was a run that
// never ended (killed): its renames still count, and this run goes on with its journal.
bool JournalWriter::OpenNewRun(std::optional<Journal>& old) {
    AdoptEarlierJournal(folder_);
    const std::vector<platform::Change> changes = platform::ReadChanges(folder_);
    if (!changes.empty() && changes.back().Kind == platform::ChangeKind::Rename &&
        changes.back().State == platform::ChangeState::Done) {
        old = ReadJournalAt(changes.back().Journal, folder_);
        if (old && !old->Refused && !old->Finished) {
            change_ = changes.back();
            path_ = change_->Journal;
            return true;
        }
    }
    old.reset();
    platform::Change change;
    change.When = platform::CurrentLocalTime();
    change.Process = platform::ProcessId();
    change.Objects = 0;
    change.What = what_;
    // Nothing may be renamed that the history would not know of.
    if (!platform::AddChange(folder_, change)) return false;
    change_ = change;
    path_ = change.Journal;
    return true;
}

bool JournalWriter::Open() {
    if (!platform::CreateFolders(platform::ChangeStoreFolder())) return false;
    std::optional<Journal> old;
    if (mode_ == Mode::NewRun) {
        if (!OpenNewRun(old)) return false;
    } else {
        if (path_.empty()) path_ = JournalPath(folder_);
        old = ReadJournalAt(path_, folder_);
    }
    if (path_.empty()) return false;
    // A journal that was refused is never added to; a new run starts one of its own.
    continues_ = old && !old->Refused;
    // From the first change on, the summary would tell of another journal.
    RemoveSummary(path_);
    if (!file_.Open(path_, !continues_)) {
        if (change_ && !continues_) platform::ForgetChange(folder_, change_->Number);
        change_.reset();
        return false;
    }
    if (continues_) {
        // Outcomes count the records of the whole file.
        nextRecord_ = nextOutcome_ = firstOutcome_ = old->Entries.size();
        // Where an undo's or a redo's records begin: a redo gives each file the name the
        // run gave it, read from the records before the first such line.
        if (phase_ != Phase::Run) pending_ = phase_ == Phase::Undo ? "U\r\n" : "A\r\n";
        return true;
    }
    std::string header = std::string(kHeader) + "\r\nF\t" + EscapeJournalName(folder_) + "\r\n";
    if (const std::optional<platform::FolderIdentity> identity = FolderIdentity(folder_)) {
        header += "K\t";
        AppendNumber(header, identity->device);
        header += '\t';
        AppendNumber(header, identity->file);
        header += '\t';
        AppendNumber(header, identity->created);
        header += "\r\n";
        if (identity->mount != 0) {
            header += "M\t";
            AppendNumber(header, identity->mount);
            header += "\r\n";
        }
    }
    return Write(header);
}

bool JournalWriter::Write(std::string_view bytes) {
    if (failed_) return false;
    if (!file_.Append(bytes)) failed_ = true;
    return !failed_;
}

void JournalWriter::TakeOutcomes(std::string& out) {
    if (outcomes_.empty()) return;
    out += "O\t";
    AppendNumber(out, firstOutcome_);
    out += '\t';
    out += outcomes_;
    out += "\r\n";
    outcomes_.clear();
}

bool JournalWriter::Add(std::u16string_view from, std::u16string_view to,
                        const platform::FileIdentity& identity, bool final) {
    if (failed_) return false;
    if (!file_.IsOpen() && !Open()) {
        failed_ = true;
        return false;
    }
    AppendRecord(pending_, from, to, identity);
    if (final) candidates_.push_back({nextRecord_, {std::u16string(to), identity}});
    ++nextRecord_;
    return true;
}

bool JournalWriter::Flush() {
    if (failed_) return false;
    if (pending_.empty()) return true;
    // The outcomes belong to records already in the file: they go first.
    std::string bytes;
    TakeOutcomes(bytes);
    const bool written = Write(bytes.empty() ? pending_ : bytes.append(pending_));
    pending_.clear();
    return written;
}

void JournalWriter::Outcome(bool renamed) {
    // Candidates whose records never got an outcome (never flushed) are let go.
    while (!candidates_.empty() && candidates_.front().record < nextOutcome_)
        candidates_.pop_front();
    if (!candidates_.empty() && candidates_.front().record == nextOutcome_) {
        if (renamed) {
            ++renamedFiles_;
            if (!continues_) {
                probes_.push_back(std::move(candidates_.front().probe));
                if (probes_.size() > kJournalProbes) probes_.erase(probes_.begin());
            }
        }
        candidates_.pop_front();
    }
    if (outcomes_.empty()) firstOutcome_ = nextOutcome_;
    outcomes_ += renamed ? 'D' : 'X';
    ++nextOutcome_;
}

bool JournalWriter::Before(std::u16string_view from, std::u16string_view to,
                           const platform::FileIdentity& identity) {
    return Add(from, to, identity) && Flush();
}

void JournalWriter::MarkGone(std::uint64_t record) {
    marks_ += "G\t";
    AppendNumber(marks_, record);
    marks_ += "\r\n";
}

void JournalWriter::Finish(bool keep) {
    if (!file_.IsOpen() && (!keep || marks_.empty() || failed_ || !Open())) return;
    if (!keep && !continues_) {
        Discard();
        return;
    }
    // Records never flushed were never tried: they have no place here.
    pending_.clear();
    std::string tail;
    TakeOutcomes(tail);
    if (keep) tail += marks_ + "E\r\n";
    if (!tail.empty()) Write(tail);
    // A journal that may not have reached the disk whole gets no summary: an undo then
    // reads the journal itself, which checks every record.
    if (keep && !file_.Sync()) failed_ = true;
    if (!file_.Close()) failed_ = true;
    if (keep && !failed_ && !continues_) WriteSummary();
    if (keep && change_) {
        // The count is for the history's list; a history that cannot take it keeps the
        // change all the same.
        change_->Objects = std::max<std::int64_t>(change_->Objects, 0) + renamedFiles_;
        (void)platform::UpdateChange(folder_, *change_);
    }
    if (keep) platform::KeepStoreWithinLimit(path_);
}

void JournalWriter::WriteSummary() {
    const std::optional<platform::FolderIdentity> identity = FolderIdentity(folder_);
    platform::FileIdentity written;
    if (!identity || identity->mount != 0 || !platform::GetFileIdentity(path_, written)) return;
    JournalSummary summary;
    summary.journalSize = written.size;
    summary.journalModified = written.modified;
    summary.folder = folder_;
    summary.recorded =
        platform::FolderIdentity{identity->device, identity->file, identity->created};
    summary.files = renamedFiles_;
    summary.probes = probes_;
    // A summary that cannot be written costs only speed: the journal is read instead.
    (void)platform::ReplaceFileContents(JournalSummaryPath(path_), FormatJournalSummary(summary));
}

void JournalWriter::RecordLog(const std::u16string& path) {
    if (!change_) return;
    platform::ChangeLog log{path, {}};
    if (!platform::GetFileIdentity(path, log.identity)) return;
    change_->Log = log;
    (void)platform::UpdateChange(folder_, *change_);
}

void JournalWriter::Discard() {
    // The journal goes anyway; how its file closed no longer matters.
    (void)file_.Close();
    if (path_.empty()) return;
    if (change_) {
        platform::ForgetChange(folder_, change_->Number);
        change_.reset();
    }
    RemoveSummary(path_);
    // A journal that stays is refused once its folder has changed; nothing to tell here.
    (void)platform::DeleteFile(path_);
}

}  // namespace rivenor
