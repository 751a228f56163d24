#include "rename/rename_undo.h"

#include <algorithm>
#include <optional>
#include <queue>
#include <unordered_map>
#include <vector>

#include "common/strings.h"
#include "platform/file_identity.h"
#include "platform/folder_handle.h"
#include "platform/folder_lock.h"
#include "rename/folder_model.h"
#include "rename/rename_journal.h"
#include "rename/rename_log.h"
#include "rename/rename_targets.h"
#include "rename/renames.h"

namespace rivenor {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// One file through the journal: the name it had before, and every name it was given.
struct Chain {
    std::u16string original;
    std::vector<std::u16string> names;
    std::u16string runName;           // the name the run itself gave it (what a redo gives)
    platform::FileIdentity identity;  // as last recorded
    std::size_t last = 0;             // its last record
    bool byName = false;              // known again by name, size and last write
    bool moved = false;               // a rename of it was done, or may have been
    bool gone = false;                // an undo found it removed or replaced
};

// A name of the folder borne by one file: what links a record to the one before it. A
// record without a file number (numbers that do not last) is linked by size and last
// write instead, and not by device, which a volume mounted again may change.
struct NameKey {
    std::u16string name;
    std::uint64_t device = 0, file = 0, size = 0;
    std::int64_t modified = 0;
    bool operator==(const NameKey&) const = default;
};
struct NameKeyHash {
    std::size_t operator()(const NameKey& key) const {
        return std::hash<std::u16string>()(key.name) ^ (key.file * 0x9E3779B97F4A7C15ull) ^
               key.device ^ (key.size * 0xC2B2AE3D27D4EB4Full) ^
               static_cast<std::size_t>(key.modified);
    }
};

// Whether `chain` is found by name, size and last write: its records carry no file number,
// or the volume's numbers do not last (journals of earlier versions carry both).
bool ByName(const platform::FileIdentity& identity, bool numbersLast) {
    return identity.file == 0 || !numbersLast;
}

std::vector<Chain> ChainsOf(const Journal& journal, bool numbersLast) {
    const auto key = [](const std::u16string& name, const platform::FileIdentity& id) {
        if (id.file == 0) return NameKey{platform::FolderNameKey(name), 0, 0, id.size, id.modified};
        return NameKey{platform::FolderNameKey(name), id.device, id.file, 0, 0};
    };
    std::vector<Chain> chains;
    std::unordered_map<NameKey, std::size_t, NameKeyHash> byName;
    byName.reserve(journal.Entries.size() * 2);
    for (std::size_t k = 0; k < journal.Entries.size(); ++k) {
        const JournalEntry& entry = journal.Entries[k];
        const auto [found, added] =
            byName.try_emplace(key(entry.From, entry.Identity), chains.size());
        if (added)
            chains.push_back({entry.From, {entry.From}, entry.From, {}, 0, false, false, false});
        const std::size_t index = found->second;
        Chain& chain = chains[index];
        chain.names.push_back(entry.To);
        chain.identity = entry.Identity;
        chain.byName = ByName(entry.Identity, numbersLast);
        chain.last = k;
        chain.gone = entry.Gone;
        if (entry.Outcome != JournalEntry::Result::Failed) {
            chain.moved = true;
            if (k < journal.RunRecords) chain.runName = entry.To;
        }
        byName[key(entry.To, entry.Identity)] = index;
    }
    return chains;
}

struct Location {
    std::u16string name;
    platform::FileIdentity identity;
};

// Where the file of `chain` is now; nothing when it is gone or its names belong to others.
std::optional<Location> Locate(platform::FolderHandle& folder, const Chain& chain) {
    for (auto name = chain.names.rbegin(); name != chain.names.rend(); ++name) {
        platform::FileIdentity now;
        if (!folder.Identity(*name, now)) continue;
        if (chain.byName
                ? now.size == chain.identity.size && now.modified == chain.identity.modified
                : now.SameFile(chain.identity)) {
            // The undo's own records find the file the same way again.
            if (chain.byName) now.file = 0;
            return Location{*name, now};
        }
    }
    return std::nullopt;
}

// The folder's names, compared as its volume compares them.
FolderModel FolderModelOf(const std::u16string& folder) {
    const FolderListing listing = ListFolder(folder);
    return FolderModel(listing.Names, {}, platform::FolderFoldsCase(folder, listing.Names));
}

struct Move {
    std::size_t last;  // the chain's last record: later ones go back first
    std::u16string from, to;
    platform::FileIdentity identity;
    std::u16string start;  // its name before the undo
};

// A file that did not get its old name back, and why.
struct Stayed {
    enum class Reason : std::uint8_t { NameTaken, Gone, NotRenamed };
    std::u16string name, original;
    Reason reason;
};

// The undo's progress on the run control: the start, at most once per interval, the end.
class ProgressThrottle {
public:
    ProgressThrottle(RunControl& run, std::int32_t total, HistoryStep step)
        : run_(run), total_(total) {
        run_.StartProgress(
            [step](std::int64_t done, std::int64_t all) {
                const auto d = static_cast<std::int32_t>(done);
                const auto a = static_cast<std::int32_t>(all);
                return step == HistoryStep::Undo ? UndoProgressCaption(d, a)
                                                 : RedoProgressCaption(d, a);
            },
            total);
        run_.Progress(0);
    }
    void Tick(std::int32_t done) { run_.Progress(done); }
    void Finish() { run_.FinishProgress(total_); }
    bool StopRequested() const { return run_.StopRequested(); }

private:
    RunControl& run_;
    std::int32_t total_;
};

// Moves every file back in dependency order: a file whose old name is borne by another
// file still to go back waits for that one, and is tried as soon as it has gone; ready
// files are taken in order (later records first). When every file left waits for another,
// the rest are cycles: one file of the first is parked. Each file is tried a bounded
// number of times, so the whole undo costs O(n log n) and about one rename a file.
class Undo {
public:
    Undo(const std::u16string& folder, const std::u16string& journal, HistoryStep step,
         std::vector<Move> moves, RunControl& progress)
        : folder_(folder),
          moves_(std::move(moves)),
          journal_(
              folder, journal,
              step == HistoryStep::Undo ? JournalWriter::Phase::Undo : JournalWriter::Phase::Redo),
          model_(FolderModelOf(folder_)),
          done_(moves_.size(), false),
          parked_(moves_.size(), false),
          firstWaiter_(moves_.size(), kNone),
          nextWaiter_(moves_.size(), kNone),
          progress_(progress, static_cast<std::int32_t>(moves_.size()), step) {
        // Should the folder not open, each call goes by full path instead.
        (void)handle_.Open(folder_);
        handle_.SetFoldsCase(model_.FoldsCase());
        for (std::size_t i = 0; i < moves_.size(); ++i)
            model_.Set(moves_[i].from, static_cast<int>(i));
    }

    RenameCounts Run() {
        for (std::size_t i = 0; i < moves_.size(); ++i) WaitOrReady(i);
        for (std::size_t first = 0;;) {
            while (!ready_.empty() && !StopNow()) TryBatch();
            while (first < moves_.size() && done_[first]) ++first;
            if (first == moves_.size() || StopNow()) break;
            BreakCycle(first);
        }
        if (!stopRequested_) progress_.Finish();
        return counts_;
    }

    JournalWriter& Journal() { return journal_; }
    // The files left as they were because the user stopped the undo.
    std::int32_t NotTried() const {
        return static_cast<std::int32_t>(std::count(done_.begin(), done_.end(), false));
    }
    bool Stopped() const { return stopRequested_; }
    const std::vector<Stayed>& Refusals() const { return refused_; }
    // The renames made, from the name before the undo to the one it gave.
    const std::vector<std::pair<std::u16string, std::u16string>>& Made() const { return made_; }

private:
    void Refused(std::size_t i, bool nameTaken) {
        refused_.push_back({moves_[i].from, moves_[i].to,
                            nameTaken ? Stayed::Reason::NameTaken : Stayed::Reason::NotRenamed});
    }
    // Whether an entry bears `name` now (another process may have taken it since the listing).
    bool NameBorne(const std::u16string& name) {
        platform::FileIdentity existing;
        return handle_.Identity(name, existing).ok();
    }

    // A stop is taken only while no file is parked, so none is left under a temporary name.
    bool StopNow() {
        if (!stopRequested_ && parkedCount_ == 0 && progress_.StopRequested())
            stopRequested_ = true;
        return stopRequested_;
    }

    // The file still to go back that bears the old name of `i`, if any.
    std::size_t Blocker(std::size_t i) const {
        const std::optional<int> holder = model_.HolderOf(moves_[i].to);
        if (!holder || *holder == FolderModel::kOther) return kNone;
        const auto blocker = static_cast<std::size_t>(*holder);
        return blocker == i || done_[blocker] ? kNone : blocker;
    }

    void WaitOrReady(std::size_t i) {
        const std::size_t blocker = Blocker(i);
        if (blocker == kNone) {
            ready_.push(i);
        } else {
            nextWaiter_[i] = firstWaiter_[blocker];
            firstWaiter_[blocker] = i;
        }
    }

    // `i` has left its name, or will never leave it: those waiting for it try again.
    void Release(std::size_t i) {
        for (std::size_t w = firstWaiter_[i]; w != kNone; w = nextWaiter_[w]) ready_.push(w);
        firstWaiter_[i] = kNone;
    }

    // Up to a batch of ready files, recorded in one write before the first of their renames
    // (as a run records its own), then renamed one by one; a stop between two of them
    // leaves the rest untried and so recorded.
    static constexpr std::size_t kBatch = 64;
    void TryBatch() {
        std::vector<std::size_t> batch;
        while (!ready_.empty() && batch.size() < kBatch) {
            const std::size_t i = ready_.top();
            ready_.pop();
            if (done_[i]) continue;
            if (Blocker(i) != kNone) {
                WaitOrReady(i);  // a parked file took the name in the meantime
                continue;
            }
            // Free (or the file's own name in another case), or taken by a file that is
            // not going back: never replaced.
            const std::optional<int> holder = model_.HolderOf(moves_[i].to);
            if (holder && *holder != static_cast<int>(i)) {
                Settle(i, false, true);
                continue;
            }
            batch.push_back(i);
        }
        bool recorded = !stopped_ && handle_.IsOpen();
        for (const std::size_t i : batch) {
            recorded = recorded && journal_.Add(moves_[i].from, moves_[i].to, moves_[i].identity);
        }
        recorded = recorded && journal_.Flush();
        if (!recorded) stopped_ = true;  // what could not be recorded is not done
        for (std::size_t k = 0; k < batch.size(); ++k) {
            if (recorded && k > 0 && StopNow()) {
                for (; k < batch.size(); ++k) journal_.Outcome(false);
                break;
            }
            Move& move = moves_[batch[k]];
            const bool renamed = recorded && handle_.RenameNoReplace(move.from, move.to).ok();
            if (recorded) journal_.Outcome(renamed);
            if (renamed) {
                model_.Move(move.from, move.to);
                move.from = move.to;
            }
            Settle(batch[k], renamed, !renamed && NameBorne(move.to));
        }
    }

    // What became of `i`, tried or refused; those waiting for it try again.
    void Settle(std::size_t i, bool renamed, bool nameTaken) {
        ++(renamed ? counts_.ConvertedCount : counts_.FailedCount);
        if (renamed) made_.emplace_back(moves_[i].start, moves_[i].to);
        if (!renamed) Refused(i, nameTaken);
        done_[i] = true;
        if (parked_[i]) {
            parked_[i] = false;
            --parkedCount_;
        }
        Release(i);
        progress_.Tick(counts_.ConvertedCount + counts_.FailedCount);
    }

    // `first` and every file left wait for another: park the one in the way of `first`.
    void BreakCycle(std::size_t first) {
        const std::size_t blocker = Blocker(first);
        if (blocker == kNone) {
            ready_.push(first);
            return;
        }
        if (!Rename(blocker, FreeName())) {
            ++counts_.FailedCount;
            Refused(blocker, false);
            done_[blocker] = true;
        } else if (!parked_[blocker]) {
            parked_[blocker] = true;
            ++parkedCount_;
        }
        Release(blocker);
    }

    std::u16string FreeName() {
        for (;; ++parkings_) {
            std::u16string name = u"~rivenor-undo-" + FormatDecimal(parkings_);
            platform::FileIdentity existing;
            if (!model_.HolderOf(name) && !handle_.Identity(name, existing)) return name;
        }
    }

    bool Rename(std::size_t i, const std::u16string& to) {
        Move& move = moves_[i];
        // Only through the folder's own handle, never along a path.
        if (stopped_ || !handle_.IsOpen() || !journal_.Before(move.from, to, move.identity)) {
            stopped_ = true;  // what could not be recorded is not done
            return false;
        }
        const bool renamed = handle_.RenameNoReplace(move.from, to).ok();
        journal_.After(renamed);
        if (renamed) {
            model_.Move(move.from, to);
            move.from = to;
        }
        return renamed;
    }

    const std::u16string& folder_;
    std::vector<Move> moves_;
    JournalWriter journal_;
    platform::FolderHandle handle_;
    FolderModel model_;
    std::vector<bool> done_;
    std::vector<bool> parked_;  // under a temporary name, not yet back
    std::size_t parkedCount_ = 0;
    bool stopRequested_ = false;
    // Who waits for whom: each file waits for one other at most, so the lists are linked
    // through the waiting files themselves.
    std::vector<std::size_t> firstWaiter_, nextWaiter_;
    std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> ready_;
    ProgressThrottle progress_;
    RenameCounts counts_;
    std::vector<Stayed> refused_;
    std::vector<std::pair<std::u16string, std::u16string>> made_;
    std::int64_t parkings_ = 1;
    bool stopped_ = false;
};

// The texts of one direction: an undo takes files back to the names they had before the
// run, a redo gives them the names the run gave them again.
struct StepTexts {
    const char16_t* done;         // "件の変換を元に戻しました。"
    const char16_t* doneBut;      // "件の変換を元に戻しましたが、"
    const char16_t* failed;       // "件の変換を元に戻せませんでした。"
    const char16_t* gone;         // after the count of files found gone
    const char16_t* stayed;       // heading of the files that kept their names
    const char16_t* nameTaken;    // why
    const char16_t* stoppedAt;    // "件の変換を元に戻した所で中止しました。"
    const char16_t* stopped;      // nothing done before the stop
    const char16_t* filesFailed;  // "件のファイルを元に戻せませんでした。"
    const char16_t* notTried;     // "件のファイルは元に戻していません。"
    const char16_t* again;        // how to take the rest
    const char16_t* nothing;      // nothing left to do
};

constexpr StepTexts kUndoTexts{
    u"件の変換を元に戻しました。",
    u"件の変換を元に戻しましたが、",
    u"件の変換を元に戻せませんでした。",
    u"件のファイルは変換後に削除または置き換えられたため、元に戻しませんでした。",
    u"次のファイルは元の名前に戻っていません。",
    u"元の名前が使用中",
    u"件の変換を元に戻した所で中止しました。",
    u"元に戻す処理を中止しました。",
    u"件のファイルを元に戻せませんでした。",
    u"件のファイルは元に戻していません。",
    u"もう一度「元に戻す」を行うと、残りを元に戻します。",
    u"元に戻せる変換はありません。",
};

constexpr StepTexts kRedoTexts{
    u"件の変換をやり直しました。",
    u"件の変換をやり直しましたが、",
    u"件の変換をやり直せませんでした。",
    u"件のファイルは元に戻した後で削除または置き換えられたため、やり直しませんでした。",
    u"次のファイルは変換後の名前になっていません。",
    u"変換後の名前が使用中",
    u"件の変換をやり直した所で中止しました。",
    u"やり直す処理を中止しました。",
    u"件のファイルをやり直せませんでした。",
    u"件のファイルはやり直していません。",
    u"もう一度「やり直す」を行うと、残りをやり直します。",
    u"やり直せる変換はありません。",
};

const StepTexts& TextsOf(HistoryStep step) {
    return step == HistoryStep::Undo ? kUndoTexts : kRedoTexts;
}

std::vector<std::u16string> StepSummaryLines(const RenameCounts& counts, const StepTexts& t) {
    const std::u16string undone = FormatDecimal(counts.ConvertedCount);
    const std::u16string failed = FormatDecimal(counts.FailedCount);
    if (counts.FailedCount == 0) return {undone + t.done};
    if (counts.ConvertedCount > 0) return {undone + t.doneBut, failed + t.failed};
    return {failed + t.failed};
}

std::u16string GoneLine(std::int64_t gone, const StepTexts& t) {
    return FormatDecimal(gone) + t.gone;
}

constexpr std::size_t kStayedShown = 10;  // the rest is counted

// Each file that kept the name it has now, with why: refused ones first, then those gone.
std::vector<std::u16string> StayedLines(const std::vector<Stayed>& stayed, const StepTexts& t) {
    std::vector<std::u16string> lines;
    if (stayed.empty()) return lines;
    lines.push_back(u"");
    lines.push_back(t.stayed);
    for (std::size_t k = 0; k < std::min(stayed.size(), kStayedShown); ++k) {
        const Stayed& file = stayed[k];
        const char16_t* why = file.reason == Stayed::Reason::NameTaken ? t.nameTaken
                              : file.reason == Stayed::Reason::Gone ? u"削除または置き換えられた"
                                                                    : u"名前を変更出来なかった";
        lines.push_back(RenameLine(file.name, file.original) + u"（" + why + u"）");
    }
    if (stayed.size() > kStayedShown) {
        lines.push_back(
            u"他" + FormatDecimal(static_cast<std::int64_t>(stayed.size() - kStayedShown)) + u"件");
    }
    return lines;
}

// What a step the user stopped did, and what it left for a later one.
std::vector<std::u16string> StoppedLines(const RenameCounts& counts, std::int32_t notTried,
                                         const StepTexts& t) {
    std::vector<std::u16string> lines;
    lines.push_back(counts.ConvertedCount > 0 ? FormatDecimal(counts.ConvertedCount) + t.stoppedAt
                                              : std::u16string(t.stopped));
    if (counts.FailedCount > 0) lines.push_back(FormatDecimal(counts.FailedCount) + t.filesFailed);
    if (notTried > 0) {
        lines.push_back(FormatDecimal(notTried) + t.notTried);
        lines.push_back(t.again);
    }
    return lines;
}

// What the folder's journal says of the files now.
enum class Found : std::uint8_t {
    Files,       // `moves` and `gone` filled (both empty when nothing is left)
    Remounted,   // the files cannot be told apart any more (a remount renumbered them)
    Refused,     // the journal names something other than entries of the folder
    Unopenable,  // the folder cannot be opened to look at its entries
};

// A file of the journal that is no longer there, or whose names belong to others now.
struct GoneFile {
    std::size_t record;  // its last record
    std::u16string name, original;
};

// Where each file of the journal at `path` is now: those to move (back to the names they
// had before the run, or for a redo to those the run gave them), and the last records of
// those removed or replaced since. The journal is let go before the renames.
Found FindFiles(const std::u16string& folder, const std::u16string& path, HistoryStep step,
                std::vector<Move>& moves, std::vector<GoneFile>& gone) {
    const std::optional<Journal> journal = ReadJournalAt(path, folder);
    if (!journal) return Found::Files;
    if (journal->Refused) return Found::Refused;
    const bool numbersLast = platform::IdentityIsReliable(folder);
    if (journal->Remounted && numbersLast) return Found::Remounted;
    platform::FolderHandle handle;
    if (!handle.Open(folder) || !handle.IsOpen()) return Found::Unopenable;
    for (const Chain& chain : ChainsOf(*journal, numbersLast)) {
        if (!chain.moved || chain.gone) continue;
        const std::u16string& to = step == HistoryStep::Undo ? chain.original : chain.runName;
        if (step == HistoryStep::Redo && chain.runName == chain.original) continue;
        if (const std::optional<Location> now = Locate(handle, chain); !now) {
            gone.push_back({chain.last, chain.names.back(), to});
        } else if (now->name != to) {
            moves.push_back({chain.last, now->name, to, now->identity, now->name});
        }
    }
    return Found::Files;
}

// The message when FindFiles found nothing it may take back; nothing when it did.
std::optional<MessageBoxRequest> CannotUndo(Found found, const std::u16string& folder,
                                            const std::u16string& journal) {
    switch (found) {
        case Found::Files:
            return std::nullopt;
        case Found::Remounted:
            return Notice(
                u"このフォルダのドライブは変換の後で接続し直されたため、"
                u"変換したファイルを確かめることが出来ません。\r\n"
                u"元に戻す処理は行いません。",
                MessageIcon::Warning);
        case Found::Refused:
            return Notice(u"元に戻すための記録「" + journal +
                              u"」に、このフォルダのファイル名ではない名前があるため、"
                              u"元に戻す処理は行いません。\r\n記録はそのまま残してあります。",
                          MessageIcon::Error);
        case Found::Unopenable:
            return Notice(u"'" + folder + u"' フォルダを開けないため、元に戻す処理は行いません。",
                          MessageIcon::Error);
    }
    return std::nullopt;
}

// The answer of the journal's summary: true when a file the run renamed last is still
// under the name the run gave it; nothing when the summary cannot tell (none, stale, or
// none of those files is there any more), and the journal must be read.
std::optional<bool> HasUndoBySummary(const std::u16string& folder) {
    const std::optional<JournalSummary> summary = ReadJournalSummary(folder);
    if (!summary || summary->probes.empty()) return std::nullopt;
    const bool numbersLast = platform::IdentityIsReliable(folder);
    platform::FolderHandle handle;
    if (!handle.Open(folder) || !handle.IsOpen()) return std::nullopt;
    for (auto probe = summary->probes.rbegin(); probe != summary->probes.rend(); ++probe) {
        platform::FileIdentity now;
        if (!handle.Identity(probe->name, now)) continue;
        if (ByName(probe->identity, numbersLast)
                ? now.size == probe->identity.size && now.modified == probe->identity.modified
                : now.SameFile(probe->identity)) {
            return true;
        }
    }
    return std::nullopt;
}

// Whether the journal at `path` still has a file to take back.
bool JournalHasUndo(const std::u16string& folder, const std::u16string& path) {
    const std::optional<Journal> journal = ReadJournalAt(path, folder);
    if (!journal) return false;
    if (journal->Refused) return true;  // to say why it is not done
    const bool numbersLast = platform::IdentityIsReliable(folder);
    if (journal->Remounted && numbersLast) return true;  // to say why it cannot be done
    platform::FolderHandle handle;
    if (!handle.Open(folder) || !handle.IsOpen()) return false;
    const std::vector<Chain> chains = ChainsOf(*journal, numbersLast);
    // The files renamed last are the likeliest to be there still.
    return std::any_of(chains.rbegin(), chains.rend(), [&](const Chain& chain) {
        if (!chain.moved || chain.gone) return false;
        const std::optional<Location> now = Locate(handle, chain);
        return now && now->name != chain.original;
    });
}

bool Undoable(const platform::Change& change) {
    return change.State != platform::ChangeState::Undone;
}

// The change an undo takes back: the newest not undone. A change of another kind than a
// rename is a timestamp batch's (undone by its own engine).
std::optional<platform::Change> ChangeToUndo(const std::vector<platform::Change>& changes) {
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
        if (Undoable(*change)) return *change;
    }
    return std::nullopt;
}

// The change a redo carries out again: the oldest of those undone after the newest done.
std::optional<platform::Change> ChangeToRedo(const std::vector<platform::Change>& changes) {
    std::optional<platform::Change> found;
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
        if (change->State == platform::ChangeState::Done) break;
        found = *change;
        if (change->State == platform::ChangeState::PartlyUndone) break;
    }
    return found;
}

// The renames a step made, appended to the log the run wrote, when the file there is still
// the one that program left (no other run has replaced it since).
void AppendToRunLog(const std::u16string& folder, platform::Change& change, HistoryStep step,
                    const std::vector<std::pair<std::u16string, std::u16string>>& made) {
    if (!change.Log || made.empty()) return;
    std::vector<std::u16string> lines;
    lines.reserve(made.size());
    for (const auto& [from, to] : made) lines.push_back(RenameLine(folder + from, folder + to));
    platform::ChangeLog log = *change.Log;
    if (AppendToLog(log, step == HistoryStep::Undo ? u"元に戻した変換" : u"やり直した変換", lines))
        change.Log = log;
}

}  // namespace

RunStatus StepHistory(const std::u16string& folder, HistoryStep step, MessageHost& host,
                      RenameCounts* counts, RunControl& progress, const StepOptions& options) {
    const StepTexts& texts = TextsOf(step);
    // Held from the journal's first read to its last write, the question included, so
    // that what the question counts is what is taken back.
    platform::FolderLock folderLock;
    if (!HoldFolder(folderLock, folder, host)) return RunStatus::Stopped;
    AdoptEarlierJournal(folder);
    std::vector<platform::Change> changes = platform::ReadChanges(folder);
    std::vector<Move> moves;
    std::vector<GoneFile> gone;
    std::optional<platform::Change> change;
    std::int64_t deadGone = 0;  // files found gone of changes with nothing left
    for (;;) {
        change = step == HistoryStep::Undo ? ChangeToUndo(changes) : ChangeToRedo(changes);
        if (change && options.only && change->Number != *options.only) change.reset();
        if (!change) break;
        if (change->Kind != platform::ChangeKind::Rename) {
            // Its own engine takes it, with the folder free for it to hold.
            folderLock.Release();
            if (const platform::ChangeStepper stepper = platform::ChangeStepperOf(change->Kind)) {
                platform::StepCounts stepped;
                const RunStatus status =
                    stepper(folder, *change, step == HistoryStep::Undo, !options.ask, host,
                            progress, options.quiet ? options.lines : nullptr, &stepped);
                // Its journal could not be used and it is gone from the history: the step
                // goes on to the change it would take next.
                if (status == RunStatus::NothingFound)
                    return StepHistory(folder, step, host, counts, progress, options);
                if (counts != nullptr) {
                    *counts = {};
                    counts->ConvertedCount = static_cast<std::int32_t>(stepped.Done);
                    counts->FailedCount = static_cast<std::int32_t>(stepped.Failed);
                }
                return status;
            }
            host.ShowMessage(
                Notice(u"タイムスタンプの変更は、ここでは元に戻せません。", MessageIcon::Warning));
            return RunStatus::Failed;
        }
        moves.clear();
        const std::size_t goneBefore = gone.size();
        const Found found = FindFiles(folder, change->Journal, step, moves, gone);
        if (const std::optional<MessageBoxRequest> refusal =
                CannotUndo(found, folder, change->Journal)) {
            // Numbers given anew could match other files: nothing is guessed. A journal
            // that was refused stays for the user to look at.
            if (found == Found::Remounted) platform::ForgetChange(folder, change->Number);
            folderLock.Release();
            host.ShowMessage(*refusal);
            return RunStatus::Failed;
        }
        if (!moves.empty()) break;
        // Nothing is left of it that could be taken back (or carried out again), now or
        // later: an undo looks at the change before it.
        deadGone += static_cast<std::int64_t>(gone.size() - goneBefore);
        gone.resize(goneBefore);
        platform::ForgetChange(folder, change->Number);
        changes = platform::ReadChanges(folder);
        if (step == HistoryStep::Redo || options.only) {
            change.reset();
            break;
        }
    }
    if (!change) {
        folderLock.Release();
        std::vector<std::u16string> lines{texts.nothing};
        if (deadGone > 0) lines.push_back(GoneLine(deadGone, texts));
        if (options.quiet) {
            if (options.lines) *options.lines = lines;
        } else {
            host.ShowMessage(Notice(JoinLines(lines), MessageIcon::Information));
        }
        return RunStatus::NothingFound;
    }
    if (options.ask) {
        const std::u16string count = FormatDecimal(static_cast<std::int64_t>(moves.size()));
        const std::u16string question = step == HistoryStep::Undo
                                            ? u"'" + folder + u"' フォルダで最後に行った" + count +
                                                  u"件の変換を\r\n\r\n元に戻してよろしいですか?"
                                            : u"'" + folder + u"' フォルダで元に戻した" + count +
                                                  u"件の変換を\r\n\r\nやり直してよろしいですか?";
        if (host.ShowMessage(Question(question, MessageIcon::Question)) != kAnswerYes) {
            return RunStatus::Declined;
        }
    }

    std::stable_sort(moves.begin(), moves.end(),
                     [](const Move& a, const Move& b) { return a.last > b.last; });
    const std::u16string caption = progress.Caption();
    Undo undo(folder, change->Journal, step, std::move(moves), progress);
    const RenameCounts result = undo.Run();
    const bool stopped = undo.Stopped();
    // The journal stays whole either way: it is what a redo (or a later undo) reads. The
    // files found gone are not looked for again.
    for (const GoneFile& file : gone) undo.Journal().MarkGone(file.record);
    undo.Journal().Finish(true);
    const bool whole = !stopped && result.FailedCount == 0;
    change->State = whole ? (step == HistoryStep::Undo ? platform::ChangeState::Undone
                                                       : platform::ChangeState::Done)
                          : platform::ChangeState::PartlyUndone;
    AppendToRunLog(folder, *change, step, undo.Made());
    // The renames stand whatever the history can still take.
    (void)platform::UpdateChange(folder, *change);
    folderLock.Release();
    // Once the renames are over, before the summary: the window's own caption again.
    progress.SetCaption(caption);

    std::vector<Stayed> stayed = undo.Refusals();
    for (const GoneFile& file : gone)
        stayed.push_back({file.name, file.original, Stayed::Reason::Gone});
    std::vector<std::u16string> lines =
        stopped ? StoppedLines(result, undo.NotTried(), texts) : StepSummaryLines(result, texts);
    if (!gone.empty() || deadGone > 0)
        lines.push_back(GoneLine(static_cast<std::int64_t>(gone.size()) + deadGone, texts));
    const std::vector<std::u16string> named = StayedLines(stayed, texts);
    lines.insert(lines.end(), named.begin(), named.end());
    if (options.quiet) {
        if (options.lines) *options.lines = lines;
        if (options.warned) *options.warned = !stayed.empty();
    } else {
        host.ShowMessage(Notice(JoinLines(lines),
                                stayed.empty() ? MessageIcon::Information : MessageIcon::Warning));
    }
    if (counts != nullptr) *counts = result;
    return stopped ? RunStatus::Stopped : RunStatus::Done;
}

RunStatus UndoLastRun(const std::u16string& folder, MessageHost& host, RenameCounts* counts,
                      RunControl& progress) {
    return StepHistory(folder, HistoryStep::Undo, host, counts, progress);
}

bool HasUndo(const std::u16string& folder) {
    AdoptEarlierJournal(folder);
    const std::vector<platform::Change> changes = platform::ReadChanges(folder);
    bool newest = true;
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
        if (!Undoable(*change)) continue;
        if (change->Kind != platform::ChangeKind::Rename) return true;
        if (newest) {
            if (const std::optional<bool> known = HasUndoBySummary(folder)) return *known;
            newest = false;
        }
        if (JournalHasUndo(folder, change->Journal)) return true;
    }
    return false;
}

RunStatus UndoBackTo(const std::u16string& folder, std::uint64_t number, MessageHost& host,
                     RunControl& progress) {
    std::vector<platform::Change> taken;
    for (const platform::Change& change : platform::ReadChanges(folder)) {
        if (change.Number >= number && Undoable(change)) taken.push_back(change);
    }
    if (taken.empty()) {
        host.ShowMessage(Notice(kUndoTexts.nothing, MessageIcon::Information));
        return RunStatus::NothingFound;
    }
    const std::u16string question = u"'" + folder + u"' フォルダで行った変更のうち、新しい方から" +
                                    FormatDecimal(static_cast<std::int64_t>(taken.size())) +
                                    u"件を\r\n\r\n元に戻してよろしいですか?";
    if (host.ShowMessage(Question(question, MessageIcon::Question)) != kAnswerYes)
        return RunStatus::Declined;
    std::vector<std::u16string> lines;
    bool warned = false;
    RunStatus status = RunStatus::Done;
    for (auto change = taken.rbegin(); change != taken.rend(); ++change) {
        if (progress.StopRequested()) {
            status = RunStatus::Stopped;
            break;
        }
        std::vector<std::u16string> stepLines;
        bool stepWarned = false;
        StepOptions options{false, true, &stepLines, &stepWarned, change->Number};
        const RunStatus step =
            StepHistory(folder, HistoryStep::Undo, host, nullptr, progress, options);
        if (!lines.empty()) lines.push_back(u"");
        lines.push_back(u"■ " +
                        (change->What.empty() ? std::u16string(u"以前の変換") : change->What));
        lines.insert(lines.end(), stepLines.begin(), stepLines.end());
        warned = warned || stepWarned;
        if (step == RunStatus::Stopped || step == RunStatus::Failed) {
            status = step;
            break;
        }
    }
    if (status != RunStatus::Failed || !lines.empty())
        host.ShowMessage(
            Notice(JoinLines(lines), warned ? MessageIcon::Warning : MessageIcon::Information));
    return status;
}

std::vector<std::pair<std::u16string, std::u16string>> RenamesOfChange(
    const std::u16string& folder, const std::u16string& journalPath) {
    std::vector<std::pair<std::u16string, std::u16string>> renames;
    const std::optional<Journal> journal = ReadJournalAt(journalPath, folder);
    if (!journal) return renames;
    for (const Chain& chain : ChainsOf(*journal, platform::IdentityIsReliable(folder))) {
        if (chain.runName != chain.original) renames.emplace_back(chain.original, chain.runName);
    }
    return renames;
}

bool HasRedo(const std::u16string& folder) {
    return ChangeToRedo(platform::ReadChanges(folder)).has_value();
}

std::u16string UndoProgressCaption(std::int32_t done, std::int32_t total) {
    return u"元に戻し中・・・ " + FormatGrouped(done) + u"／" + FormatGrouped(total);
}

std::u16string RedoProgressCaption(std::int32_t done, std::int32_t total) {
    return u"やり直し中・・・ " + FormatGrouped(done) + u"／" + FormatGrouped(total);
}

}  // namespace rivenor
