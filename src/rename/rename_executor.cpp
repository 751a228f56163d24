// The renames of a run carried out on the file system (ExecuteRenames of renames.h), a
// batch at a time. The planner (the caller's thread) plans a batch, converts its names,
// reads the identities of its files and writes its records to the journal; the renamer
// then tries its renames in order, up to the first that turns out otherwise than
// planned. While the renamer works on one batch the planner readies the next, on the
// premise that the current one goes as planned: so the run takes little more than its
// renames. A batch planned on a premise that failed is never tried; its records are
// marked so, and the plan goes on from what really happened.

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/fault_injection.h"
#include "platform/file_identity.h"
#include "platform/folder_handle.h"
#include "rename/renames.h"

namespace rivenor {

namespace {

// Renames planned at most this far ahead; their records go out in one write.
constexpr std::size_t kMostAhead = 256;

struct Step {
    bool planned = false;   // the model expects it to be renamed
    bool restore = false;   // a parked target back to its own name
    bool eligible = false;  // plain names, not the open log: to be tried once its file is found
    bool found = false;     // the identity of its file was read
    bool recorded = false;  // its record was added to the journal
    bool renamed = false;
    platform::FileIdentity identity;
};

struct Batch {
    std::vector<Step> steps;
    platform::NativeNames names;         // of step i: 2i its old name, 2i + 1 its new one
    std::vector<std::uint64_t> touched;  // names its renames take away or give out
    bool recorded = false;               // its records reached the journal
    bool speculative = false;            // ready only if the batch before goes as planned
    // Set by the renamer.
    std::size_t tried = 0;  // steps settled: all, or up to the first not as planned
    bool diverged = false;
    bool done = false;
};

// Tries the renames of the batches it is given, in order: on a thread of its own, or,
// while a test watches the system calls through the fault seam, at once in the
// caller's thread, so that the test sees every call in the order of the plan.
class Renamer {
public:
    Renamer(const platform::FolderHandle& folder, bool threaded) : folder_(folder) {
        if (!threaded) return;
        try {
            thread_ = std::thread([this] { Loop(); });
        } catch (const std::system_error&) {
            // No thread to be had: the renames are made in the caller's thread.
        }
    }
    ~Renamer() {
        if (!thread_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    Renamer(const Renamer&) = delete;
    Renamer& operator=(const Renamer&) = delete;

    bool Inline() const { return !thread_.joinable(); }

    void Submit(Batch& batch) {
        batch.done = false;
        if (Inline()) {
            Run(batch);
            batch.done = true;
            return;
        }
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(&batch);
        }
        changed_.notify_all();
    }

    // Until `batch` is done; the batch is the caller's again afterwards.
    void Wait(Batch& batch) {
        if (Inline()) return;
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return batch.done; });
        if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
    }

private:
    void Loop() {
        for (;;) {
            Batch* batch;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stop_ || !queue_.empty(); });
                if (stop_) return;
                batch = queue_.front();
            }
            std::exception_ptr error;
            try {
                Run(*batch);
            } catch (...) {
                error = std::current_exception();
            }
            {
                std::lock_guard lock(mutex_);
                queue_.pop_front();
                batch->done = true;
                if (error && !error_) error_ = error;
            }
            changed_.notify_all();
        }
    }

    void Run(Batch& batch) {
        batch.tried = 0;
        batch.diverged = false;
        // Planned on a premise that failed: nothing of it is tried.
        if (batch.speculative && lastDiverged_) return;
        for (std::size_t i = 0; i < batch.steps.size(); ++i) {
            Step& step = batch.steps[i];
            // A rename that could not be taken back is not made. Putting a parked target
            // back to its own name needs no record: that is where an undo would take it.
            step.renamed = step.found && (batch.recorded || step.restore) &&
                           folder_.RenameNoReplace(batch.names, 2 * i, 2 * i + 1).ok();
            if (step.renamed != step.planned) {
                batch.tried = i + 1;
                batch.diverged = lastDiverged_ = true;
                return;
            }
        }
        batch.tried = batch.steps.size();
        lastDiverged_ = false;
    }

    const platform::FolderHandle& folder_;
    bool lastDiverged_ = false;  // of the batch run last
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch*> queue_;
    bool stop_ = false;
    std::exception_ptr error_;
    std::thread thread_;
};

class Executor {
public:
    Executor(const RenameOptions& options, RenameSequence& sequence, std::u16string_view heldName,
             JournalWriter& journal, RenameLog* log)
        : options_(options),
          sequence_(sequence),
          heldName_(heldName),
          journal_(journal),
          log_(log),
          renamer_(folder_, !platform::FaultHookInstalled()) {
        // Opened once for the whole run; should it fail, each call goes by full path instead.
        folder_.Open(options.Folder);
    }

    std::int32_t Run() {
        Batch* current = &batches_[0];
        Batch* next = &batches_[1];
        if (!Ready(*current, nullptr, false)) return keptParked_;
        for (;;) {
            // While `current` is renamed, the next batch is readied on the premise that
            // it goes as planned (once it is known not to, there is no such premise).
            bool ahead = !(renamer_.Inline() && current->diverged) && Ready(*next, current, true);
            renamer_.Wait(*current);
            const bool asPlanned = Report(*current);
            // Many at a time once the plan holds; one at a time while it keeps failing.
            window_ = asPlanned ? std::min(window_ * 2, kMostAhead) : 1;
            if (ahead && !asPlanned) {
                renamer_.Wait(*next);
                NeverTried(*next, 0);
                ahead = false;
            }
            if (!ahead && !Ready(*next, nullptr, false)) break;
            std::swap(current, next);
        }
        return keptParked_;
    }

private:
    // Readies the steps that follow those of `inFlight` and hands them to the renamer.
    // False when there are none to be readied now.
    bool Ready(Batch& batch, const Batch* inFlight, bool speculative) {
        const std::size_t offset = inFlight == nullptr ? 0 : inFlight->steps.size();
        Plan(batch, inFlight, offset);
        ReadIdentities(batch);
        if (batch.steps.empty()) return false;
        Record(batch, offset);
        batch.speculative = speculative;
        renamer_.Submit(batch);
        return true;
    }

    // The waiting steps that can be readied now, their names converted: up to a step
    // whose old name an earlier step takes away or gives out (its file is there only
    // once those renames are done), and past no step that cannot go as planned.
    void Plan(Batch& batch, const Batch* inFlight, std::size_t offset) {
        batch.steps.clear();
        batch.names.Clear();
        batch.touched.clear();
        const std::size_t waiting = sequence_.Ahead(offset + window_);
        for (std::size_t i = offset; i < waiting; ++i) {
            const RenameStep& step = sequence_.AheadStep(i);
            const std::uint64_t from = NameHash(step.From);
            if (Touches(batch, from) || (inFlight != nullptr && Touches(*inFlight, from))) break;
            Step& next = batch.steps.emplace_back();
            next.planned = step.Predicted == RenameOutcome::Renamed;
            next.restore = step.kind == RenameStep::Kind::Restore;
            next.eligible = (heldName_.empty() || step.From != heldName_) &&
                            IsPlainName(step.From) && IsPlainName(step.To);
            batch.names.Add(step.From);
            batch.names.Add(step.To);
            batch.touched.push_back(from);
            if (next.planned) batch.touched.push_back(NameHash(step.To));
            if (next.planned && !next.eligible) break;  // it fails: what follows is planned wrongly
        }
    }

    // The identity of each file, as it is just before its batch; a file not found ends the
    // batch where that was not planned.
    void ReadIdentities(Batch& batch) {
        for (std::size_t i = 0; i < batch.steps.size(); ++i) {
            Step& step = batch.steps[i];
            step.found =
                step.eligible && folder_.Identity(batch.names, 2 * i, step.identity).ok();
            if (step.planned && !step.found) {
                batch.steps.resize(i + 1);
                return;
            }
        }
    }

    // The records of the batch, in one write.
    void Record(Batch& batch, std::size_t offset) {
        for (std::size_t i = 0; i < batch.steps.size(); ++i) {
            Step& step = batch.steps[i];
            const RenameStep& planned = sequence_.AheadStep(offset + i);
            step.recorded = step.found && journal_.Add(planned.From, planned.To, step.identity);
        }
        batch.recorded = journal_.Flush();
    }

    // Tells the journal, the log and the plan what became of each step tried. False when
    // one went otherwise than planned.
    bool Report(const Batch& batch) {
        for (std::size_t i = 0; i < batch.tried; ++i) {
            const Step& step = batch.steps[i];
            const RenameStep& planned = sequence_.AheadStep(0);
            if (step.recorded) journal_.Outcome(step.renamed);
            if (planned.kind == RenameStep::Kind::Rename && step.renamed && log_ != nullptr) {
                // Logged under the name it had before the run, never a temporary one.
                log_->AddRename(options_.Folder + planned.Target, options_.Folder + planned.To);
            }
            // When even its own name is taken, the file keeps the temporary name.
            if (step.restore && !step.renamed) ++keptParked_;
            if (!sequence_.ReportAhead(step.renamed)) {
                NeverTried(batch, i + 1);
                return false;
            }
        }
        return true;
    }

    void NeverTried(const Batch& batch, std::size_t from) {
        for (std::size_t k = from; k < batch.steps.size(); ++k) {
            if (batch.steps[k].recorded) journal_.Outcome(false);
        }
    }

    std::uint64_t NameHash(std::u16string_view name) {
        platform::AssignFolderNameKey(name, key_);
        return std::hash<std::u16string_view>{}(key_);
    }

    // A hash alike by chance only ends the batch early.
    static bool Touches(const Batch& batch, std::uint64_t name) {
        return std::find(batch.touched.begin(), batch.touched.end(), name) != batch.touched.end();
    }

    const RenameOptions& options_;
    RenameSequence& sequence_;
    std::u16string_view heldName_;
    JournalWriter& journal_;
    RenameLog* log_;
    std::u16string key_;
    std::size_t window_ = 1;
    std::int32_t keptParked_ = 0;
    platform::FolderHandle folder_;
    Batch batches_[2];
    Renamer renamer_;  // last: its thread ends before what it works on goes
};

}  // namespace

ExecutedRenames ExecuteRenames(const RenameOptions& options, std::vector<std::u16string> targets,
                               FolderModel model, std::u16string_view heldName,
                               JournalWriter& journal, RenameLog* log, bool keepOutcomes) {
    RenameSequence sequence(options, std::move(targets), std::move(model),
                            std::u16string(heldName), keepOutcomes);
    ExecutedRenames result;
    result.KeptParked = Executor(options, sequence, heldName, journal, log).Run();
    result.Report = sequence.Result();
    return result;
}

}  // namespace rivenor
