#include "rename/renames.h"

#include <algorithm>
#include <functional>

#include "common/strings.h"
#include "platform/file_identity.h"
#include "platform/file_system.h"
#include "platform/folder_handle.h"

namespace rivenor {

bool IsPlainName(std::u16string_view name) {
    if (name.empty() || name == u"." || name == u"..") return false;
    for (const char16_t c : name) {
        if (c == u'\0' || c == u'/' || c == platform::PathSeparator()) return false;
    }
    return true;
}

std::int32_t TemporaryTildeCount(const std::vector<std::u16string>& targetNames) {
    std::size_t tildes = 1;
    for (const std::u16string& name : targetNames) {
        if (name.empty() || name.front() != u'~') continue;
        // Positions from 1: stop past the end of the name or at a character that is not "~".
        do {
            ++tildes;
        } while (tildes <= name.size() && name[tildes - 1] == u'~');
    }
    return static_cast<std::int32_t>(tildes);
}

std::vector<std::u16string> TemporaryNamesFor(
    const std::vector<std::u16string>& targetNames,
    const std::function<bool(std::u16string_view)>& isTaken) {
    std::u16string tildes(static_cast<std::size_t>(TemporaryTildeCount(targetNames)), u'~');
    const int width =
        static_cast<int>(FormatDecimal(static_cast<std::int64_t>(targetNames.size())).size());
    std::vector<std::u16string> names;
    names.reserve(targetNames.size());
    // Each round that meets a taken name adds a tilde; a folder holds finitely many names
    // with that many tildes in front, so this ends.
    for (;;) {
        names.clear();
        bool taken = false;
        for (std::size_t k = 1; k <= targetNames.size(); ++k) {
            names.push_back(tildes + FormatZeroPadded(static_cast<std::int64_t>(k), width));
            taken = taken || (isTaken && isTaken(names.back()));
        }
        if (!taken) return names;
        tildes += u'~';
    }
}

std::vector<std::u16string> SummaryLines(const RenameCounts& counts) {
    const std::u16string converted = FormatDecimal(counts.ConvertedCount);
    const std::u16string failed = FormatDecimal(counts.FailedCount);
    if (counts.ConvertedCount == 0 && counts.FailedCount == 0) {
        return {u"該当するファイルがありませんでした。"};
    }
    if (counts.FailedCount == 0) return {converted + u"件のファイルを変換しました。"};
    if (counts.ConvertedCount > 0) {
        return {converted + u"件のファイルを変換しましたが、",
                failed + u"件のファイルを変換出来ませんでした。"};
    }
    return {failed + u"件のファイルが該当しましたが、", u"変換することが出来ませんでした。"};
}

std::vector<std::u16string> StoppedSummaryLines(const RenameCounts& counts, std::int32_t notTried) {
    std::vector<std::u16string> lines;
    lines.push_back(counts.ConvertedCount > 0 ? FormatDecimal(counts.ConvertedCount) +
                                                    u"件のファイルを変換した所で中止しました。"
                                              : u"変換を中止しました。");
    if (counts.FailedCount > 0)
        lines.push_back(FormatDecimal(counts.FailedCount) +
                        u"件のファイルを変換出来ませんでした。");
    if (notTried > 0)
        lines.push_back(FormatDecimal(notTried) + u"件のファイルは変換していません。");
    return lines;
}

std::u16string RenameProgressCaption(std::int64_t done, std::int64_t total) {
    return u"変換中・・・ " + FormatGrouped(done) + u"／" + FormatGrouped(total);
}

std::u16string JoinLines(const std::vector<std::u16string>& lines) {
    std::u16string text;
    for (const auto& line : lines) {
        if (!text.empty()) text += kCrLf;
        text += line;
    }
    return text;
}

RenameReport PredictRenames(const RenameOptions& options, std::vector<std::u16string> targets,
                            FolderModel model, std::u16string_view heldName, bool folderRefuses) {
    RenameSequence sequence(options, std::move(targets), std::move(model),
                            std::u16string(heldName));
    while (const RenameStep* step = sequence.Next()) {
        sequence.Report(!folderRefuses && step->Predicted == RenameOutcome::Renamed);
    }
    return sequence.TakeResult();
}

namespace {

// Renames planned at most this far ahead: their records go out in one write, and the
// files they name are still fresh in the system's caches when their turn comes.
constexpr std::size_t kMostAhead = 64;

// The renames of a run on the file system, a batch at a time: the names of the batch are
// checked and converted, the identities of its files read and its records written, then
// the renames are tried in order. A rename that turns out otherwise than planned ends
// its batch; the steps after it were planned on a wrong premise, are marked as never
// tried, and are planned anew. The loops around the system calls touch nothing but the
// converted names and a small record per step.
class Executor {
public:
    Executor(const RenameOptions& options, RenameSequence& sequence, JournalWriter& journal,
             RenameLog* log, std::vector<std::uint64_t> listed, RunControl& run)
        : run_(run),
          options_(options),
          sequence_(sequence),
          journal_(journal),
          log_(log),
          listed_(std::move(listed)),
          numbersLast_(platform::IdentityIsReliable(options.Folder)) {
        // Opened once for the whole run; should it fail, each call goes by full path instead.
        (void)folder_.Open(options.Folder);
        folder_.SetFoldsCase(sequence.FoldsCase());
        // The numbers of the listing serve as identities only where numbers last, and with
        // the device that the folder's files share.
        platform::FolderIdentity folder;
        useListed_ = numbersLast_ && !listed_.empty() &&
                     platform::GetFolderIdentity(options.Folder, folder).ok();
        device_ = folder.device;
    }

    std::vector<std::u16string> LeftBehind() const { return folder_.LeftBehind(); }

    std::vector<ParkedFile> Run() {
        std::size_t window = 1;
        const auto total = static_cast<std::int64_t>(sequence_.Targets().size());
        run_.StartProgress(RenameProgressCaption, total);
        run_.Progress(0);
        for (;;) {
            if (run_.StopRequested()) {
                if (const std::optional<std::size_t> left = sequence_.Stop()) {
                    stopped_ = true;
                    notTried_ = static_cast<std::int32_t>(*left);
                    break;
                }
            }
            const std::size_t waiting = sequence_.Ahead(window);
            if (waiting == 0) break;
            std::size_t ready = Plan(waiting);
            ready = ReadIdentities(ready);
            const bool recorded = Record(ready);
            const bool asPlanned = Report(Rename(ready, recorded), ready);
            // Many at a time once the plan holds; one at a time while it keeps failing.
            window = asPlanned ? std::min(window * 2, kMostAhead) : 1;
            const RenameCounts& counts = sequence_.Result().Counts;
            run_.Progress(counts.ConvertedCount + counts.FailedCount);
        }
        if (!stopped_) run_.FinishProgress(total);
        return std::move(keptParked_);
    }

    bool Stopped() const { return stopped_; }
    std::int32_t NotTried() const { return notTried_; }

private:
    struct Step {
        bool planned;   // the model expects it to be renamed
        bool restore;   // a parked target back to its own name
        bool same;      // to the name it has: done once its file is found, without a rename
        bool eligible;  // plain names, not the open log: to be tried once its file is found
        bool found;     // the identity of its file was read
        bool recorded;  // its record was added
        bool renamed;
        platform::FileIdentity identity;
    };

    // The waiting steps that can be prepared now: up to a step whose old name an earlier
    // step of the batch gives out (that file is there only once the rename before is
    // done), and past no step that cannot go as planned. Their names are converted.
    std::size_t Plan(std::size_t waiting) {
        steps_.clear();
        names_.Clear();
        givenNames_.clear();
        for (std::size_t i = 0; i < waiting; ++i) {
            const RenameStep& step = sequence_.AheadStep(i);
            if (i > 0 && GivenInBatch(step.From)) break;
            Step& next = steps_.emplace_back();
            next.planned = step.Predicted == RenameOutcome::Renamed;
            next.restore = step.Kind == RenameStep::Action::Restore;
            next.same = step.From == step.To;
            // The plan has looked at the names already: the open log, or a name that would
            // leave the folder or not fit the volume, is all it foresees before the file.
            next.eligible = step.Predicted != RenameOutcome::LogInUse &&
                            step.Predicted != RenameOutcome::InvalidName &&
                            step.Predicted != RenameOutcome::NameTooLong;
            names_.Add(step.From);  // number 2i
            names_.Add(step.To);    // number 2i + 1
            if (next.planned) givenNames_.push_back(NameHash(step.To));
            if (next.planned && !next.eligible) break;  // it fails: what follows is planned wrongly
        }
        return steps_.size();
    }

    // The identity of each file: the number the listing gave it where numbers last, else
    // as read just before its batch. A file not found ends the batch where that was not
    // planned. A rename of a file gone since the listing fails as the rename of a file
    // not found would have.
    std::size_t ReadIdentities(std::size_t ready) {
        bool checked = false;
        for (std::size_t i = 0; i < ready; ++i) {
            Step& step = steps_[i];
            const std::uint64_t listed = ListedNumber(i);
            if (step.eligible && step.planned && listed != 0 && checked) {
                step.identity = {device_, listed, 0, 0};
                step.found = true;
                continue;
            }
            step.found = step.eligible && folder_.Identity(names_, 2 * i, step.identity).ok();
            if (step.found && listed != 0 && step.planned) {
                // One file a batch is looked at: should the listing's number not be the one
                // the file answers with (a union mount, a file replaced since), the rest of
                // the run reads each file.
                checked = true;
                if (step.identity.file != listed || step.identity.device != device_) {
                    useListed_ = false;
                }
            }
            // Numbers that do not last tell nothing: the file is known by name, size and
            // last write.
            if (!numbersLast_) step.identity.file = 0;
            if (step.planned && !step.found) return i + 1;
        }
        return ready;
    }

    std::uint64_t ListedNumber(std::size_t i) const {
        if (!useListed_) return 0;
        const std::size_t target = sequence_.AheadStep(i).TargetIndex;
        return target < listed_.size() ? listed_[target] : 0;
    }

    // The records of the batch, in one write. False when they could not be written.
    bool Record(std::size_t ready) {
        for (std::size_t i = 0; i < ready; ++i) {
            Step& step = steps_[i];
            const RenameStep& planned = sequence_.AheadStep(i);
            // Keeping a name leaves nothing to take back.
            step.recorded = step.found && !step.same &&
                            journal_.Add(planned.From, planned.To, step.identity,
                                         planned.Kind == RenameStep::Action::Rename);
        }
        return journal_.Flush();
    }

    // Tries the renames in order, up to the first that goes otherwise than planned.
    // Returns how many were settled.
    std::size_t Rename(std::size_t ready, bool recorded) {
        for (std::size_t i = 0; i < ready; ++i) {
            Step& step = steps_[i];
            // A rename that could not be taken back is not made. Putting a parked target
            // back to its own name needs no record: that is where an undo would take it.
            step.renamed = step.found &&
                           (step.same || ((recorded || step.restore) &&
                                          folder_.RenameNoReplace(names_, 2 * i, 2 * i + 1).ok()));
            if (step.renamed != step.planned) return i + 1;
        }
        return ready;
    }

    // Tells the journal, the log and the plan what became of each step tried. False once
    // one went otherwise than planned.
    bool Report(std::size_t tried, std::size_t ready) {
        for (std::size_t i = 0; i < tried; ++i) {
            const Step& step = steps_[i];
            const RenameStep& planned = sequence_.AheadStep(0);
            if (step.recorded) journal_.Outcome(step.renamed);
            if (planned.Kind == RenameStep::Action::Rename && step.renamed && log_ != nullptr) {
                // Logged under the name it had before the run, never a temporary one.
                log_->AddRename(options_.Folder + planned.Target, options_.Folder + planned.To);
            }
            // When even its own name is taken, the file keeps the temporary name (unless it
            // is gone altogether, which a listed number does not tell).
            platform::FileIdentity now;
            if (step.restore && !step.renamed && step.found &&
                folder_.Identity(names_, 2 * i, now).ok()) {
                keptParked_.push_back({planned.Target, planned.From});
            }
            if (!sequence_.ReportAhead(step.renamed)) {
                for (std::size_t k = i + 1; k < ready; ++k) {
                    if (steps_[k].recorded) journal_.Outcome(false);  // never tried
                }
                return false;
            }
        }
        return true;
    }

    std::uint64_t NameHash(std::u16string_view name) {
        return std::hash<std::u16string_view>{}(
            platform::FolderNameKey(name, scratch_, sequence_.FoldsCase()));
    }

    // A hash alike by chance only ends the batch early.
    bool GivenInBatch(std::u16string_view name) {
        const std::uint64_t hash = NameHash(name);
        return std::find(givenNames_.begin(), givenNames_.end(), hash) != givenNames_.end();
    }

    RunControl& run_;
    bool stopped_ = false;
    std::int32_t notTried_ = 0;
    const RenameOptions& options_;
    RenameSequence& sequence_;
    JournalWriter& journal_;
    RenameLog* log_;
    platform::FolderHandle folder_;
    std::vector<Step> steps_;
    platform::NativeNames names_;
    std::vector<std::uint64_t> givenNames_;  // names that renames of the batch give out
    std::u16string scratch_;
    std::vector<ParkedFile> keptParked_;
    std::vector<std::uint64_t> listed_;  // per target, its number in the listing, or 0
    bool numbersLast_;
    bool useListed_ = false;
    std::uint64_t device_ = 0;
};

}  // namespace

ExecutedRenames ExecuteRenames(const RenameOptions& options, std::vector<std::u16string> targets,
                               FolderModel model, std::u16string_view heldName,
                               JournalWriter& journal, RenameLog* log, bool keepOutcomes,
                               std::vector<std::uint64_t> listedNumbers, RunControl& run) {
    RenameSequence sequence(options, std::move(targets), std::move(model), std::u16string(heldName),
                            keepOutcomes);
    ExecutedRenames result;
    Executor executor(options, sequence, journal, log, std::move(listedNumbers), run);
    result.KeptParked = executor.Run();
    result.Stopped = executor.Stopped();
    result.NotTried = executor.NotTried();
    result.LeftBehind = executor.LeftBehind();
    result.Report = sequence.TakeResult();
    result.Targets = sequence.TakeTargets();
    return result;
}

}  // namespace rivenor
