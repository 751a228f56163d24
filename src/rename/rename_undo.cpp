#include "rename/rename_undo.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "common/strings.h"
#include "platform/file_identity.h"
#include "platform/file_system.h"
#include "rename/rename_journal.h"
#include "rename/rename_targets.h"
#include "rename/renames.h"

namespace rivenor {

namespace {

// One file through the journal: the name it had before, and every name it was given.
struct Chain {
    std::u16string original;
    std::vector<std::u16string> names;
    platform::FileIdentity identity;  // as last recorded
    std::size_t last = 0;             // its last record
    bool moved = false;               // a rename of it was done, or may have been
};

struct Move {
    std::size_t last;  // the chain's last record: later ones go back first
    std::u16string from, to;
    platform::FileIdentity identity;
};

std::vector<Chain> ChainsOf(const Journal& journal) {
    using Key = std::tuple<std::u16string, std::uint64_t, std::uint64_t>;
    const auto key = [](const std::u16string& name, const platform::FileIdentity& id) {
        return Key{platform::FolderNameKey(name), id.device, id.file};
    };
    std::vector<Chain> chains;
    std::map<Key, std::size_t> byName;
    for (std::size_t k = 0; k < journal.Entries.size(); ++k) {
        const JournalEntry& entry = journal.Entries[k];
        const auto [found, added] =
            byName.try_emplace(key(entry.From, entry.Identity), chains.size());
        if (added) chains.push_back({entry.From, {entry.From}, {}, 0, false});
        const std::size_t index = found->second;
        Chain& chain = chains[index];
        chain.names.push_back(entry.To);
        chain.identity = entry.Identity;
        chain.last = k;
        if (entry.Outcome != JournalEntry::Result::Failed) chain.moved = true;
        byName[key(entry.To, entry.Identity)] = index;
    }
    return chains;
}

// Where the file of `chain` is now, and what it is like; nothing when it is gone.
std::optional<std::pair<std::u16string, platform::FileIdentity>> Locate(
    const std::u16string& folder, const Chain& chain) {
    for (auto name = chain.names.rbegin(); name != chain.names.rend(); ++name) {
        platform::FileIdentity now;
        if (platform::GetFileIdentity(folder + *name, now) && now.SameFile(chain.identity)) {
            return std::pair{*name, now};
        }
    }
    return std::nullopt;
}

class Undo {
public:
    Undo(const std::u16string& folder, std::vector<Move> moves)
        : folder_(folder),
          moves_(std::move(moves)),
          journal_(folder, JournalWriter::Mode::Continue),
          model_(ListFolder(folder_).Names) {
        for (std::size_t i = 0; i < moves_.size(); ++i) {
            model_.Set(moves_[i].from, static_cast<int>(i));
            pending_.push_back(i);
        }
    }

    RenameCounts Run() {
        while (!pending_.empty()) {
            if (!Pass()) BreakCycle();
        }
        return counts_;
    }

    JournalWriter& Journal() { return journal_; }

private:
    // Moves back every file whose old name is free; false when none could go.
    bool Pass() {
        bool progress = false;
        for (std::size_t k = 0; k < pending_.size();) {
            const std::size_t i = pending_[k];
            if (WaitsForAnother(i)) {
                ++k;
                continue;
            }
            // Free (or the file's own name in another case), or taken by a file that is
            // not waiting to go: never replaced.
            const std::optional<int> holder = model_.HolderOf(moves_[i].to);
            const bool free = !holder || *holder == static_cast<int>(i);
            const bool renamed = free && Rename(i, moves_[i].to);
            ++(renamed ? counts_.ConvertedCount : counts_.FailedCount);
            pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(k));
            progress = true;
        }
        return progress;
    }

    bool WaitsForAnother(std::size_t i) const {
        const std::optional<int> holder = model_.HolderOf(moves_[i].to);
        return holder && *holder != FolderModel::kOther && static_cast<std::size_t>(*holder) != i &&
               std::find(pending_.begin(), pending_.end(), static_cast<std::size_t>(*holder)) !=
                   pending_.end();
    }

    // Every waiting file waits for another: park the one in the way of the first.
    void BreakCycle() {
        const std::size_t blocker =
            static_cast<std::size_t>(*model_.HolderOf(moves_[pending_.front()].to));
        if (!Rename(blocker, FreeName())) {
            ++counts_.FailedCount;
            std::erase(pending_, blocker);
        }
    }

    std::u16string FreeName() {
        for (;; ++parkings_) {
            std::u16string name = u"~rivenor-undo-" + FormatDecimal(parkings_);
            if (!model_.HolderOf(name) && !platform::PathExists(folder_ + name)) return name;
        }
    }

    bool Rename(std::size_t i, const std::u16string& to) {
        Move& move = moves_[i];
        if (stopped_ || !journal_.Before(move.from, to, move.identity)) {
            stopped_ = true;  // what could not be recorded is not done
            return false;
        }
        const bool renamed = platform::RenameNoReplace(folder_ + move.from, folder_ + to).ok();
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
    FolderModel model_;
    std::vector<std::size_t> pending_;
    RenameCounts counts_;
    std::int64_t parkings_ = 1;
    bool stopped_ = false;
};

}  // namespace

bool HasUndo(const std::u16string& folder) {
    const std::optional<Journal> journal = ReadJournal(folder);
    return journal &&
           std::any_of(journal->Entries.begin(), journal->Entries.end(),
                       [](const auto& e) { return e.Outcome != JournalEntry::Result::Failed; });
}

std::int16_t UndoLastRun(const std::u16string& folder, MessageHost& host, RenameCounts* counts) {
    const std::optional<Journal> journal = ReadJournal(folder);
    std::vector<Move> moves;
    std::int32_t lost = 0;  // removed or changed since the run
    if (journal) {
        for (const Chain& chain : ChainsOf(*journal)) {
            if (!chain.moved) continue;
            const auto now = Locate(folder, chain);
            if (!now) {
                ++lost;
            } else if (now->first != chain.original) {
                if (now->second.size != chain.identity.size ||
                    now->second.modified != chain.identity.modified) {
                    ++lost;
                } else {
                    moves.push_back({chain.last, now->first, chain.original, now->second});
                }
            }
        }
    }
    const std::int64_t files = static_cast<std::int64_t>(moves.size()) + lost;
    if (files == 0) {
        RemoveJournal(folder);
        host.ShowMessage(Notice(u"元に戻せる変換はありません。", MessageIcon::Information));
        return -1;
    }
    const std::u16string question = u"'" + folder + u"' フォルダで最後に行った" +
                                    FormatDecimal(files) +
                                    u"件の変換を\r\n\r\n元に戻してよろしいですか?";
    if (host.ShowMessage(Question(question, MessageIcon::Question)) != kAnswerYes) return -1;

    std::stable_sort(moves.begin(), moves.end(),
                     [](const Move& a, const Move& b) { return a.last > b.last; });
    Undo undo(folder, std::move(moves));
    RenameCounts result = undo.Run();
    result.FailedCount += lost;
    if (result.FailedCount == 0) {
        undo.Journal().Discard();
        RemoveJournal(folder);
    } else {
        // What is left can be tried again once its way is clear.
        undo.Journal().Finish(true);
    }
    host.ShowMessage(Notice(JoinLines(SummaryLines(result)), MessageIcon::Information));
    if (counts != nullptr) *counts = result;
    return 0;
}

}  // namespace rivenor
