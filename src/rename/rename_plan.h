#pragma once
// One plan for a rename run and for its dry run: the renames of the run in their order,
// each judged beforehand on an in-memory model of the folder's names. The real run tries
// each rename on the file system and reports what happened; the dry run reports the
// model's prediction. Either way the next rename is decided from the outcomes so far
// (renumbering counts the renamed targets), so the two follow the same path.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rename/folder_model.h"
#include "rename/freeing_order.h"
#include "rename/rename_options.h"

namespace rivenor {

struct RenameCounts {
    std::int32_t ConvertedCount = 0;
    std::int32_t FailedCount = 0;
    std::int32_t HiddenCount = 0;  // of the converted, those the new name hides
    bool operator==(const RenameCounts&) const = default;
};

enum class RenameOutcome : std::uint8_t {
    Renamed,         // old name -> new name (or the name it has: done without a rename)
    Unchanged,       // the rule leaves the name
    TakenByOther,    // the new name is held by a file that is not a target
    TakenByWaiting,  // ... by a target not renamed yet at that point
    TakenByRenamed,  // ... by a target that already bears its new name
    InvalidName,     // empty, "." or "..", with a separator, or one the platform cannot hold
    NameTooLong,     // longer than the volume allows
    NoFile,          // no file bears the target's name
    LogInUse,        // the target is the log being written
    ParkingFailed,   // reverse order: it could not be moved to its temporary name
    NotParked,       // reverse order: the moving aside stopped before this target
    Failed,          // the platform refused for a reason the model did not foresee
    Undecodable,     // Shift_JIS repair: the name's bytes are no Shift_JIS either
};

bool IsFailure(RenameOutcome outcome);
// How the outcome is shown to the user: "変換", "変更なし", "名前が使用中（対象外のファイル）",
// and so on.
std::u16string_view OutcomeText(RenameOutcome outcome);

struct TargetOutcome {
    std::u16string OldName;  // the name before the run
    std::u16string NewName;  // the name the run gives it (the old name when unchanged)
    RenameOutcome Outcome = RenameOutcome::Unchanged;
    bool operator==(const TargetOutcome&) const = default;
};

struct RenameReport {
    std::vector<TargetOutcome> Targets;  // in run order; in target order with names freed first
    RenameCounts Counts;
    bool operator==(const RenameReport&) const = default;
};

struct RenameStep {
    enum class Action : std::uint8_t {
        Rename,  // a target to its new name: counted, logged
        Park,    // reverse order: a target to its temporary name
        Restore  // reverse order: a target left parked back to its own name
    };
    Action Kind = Action::Rename;
    std::u16string Target;        // the target's name before the run
    std::size_t TargetIndex = 0;  // the target's place among the run's targets
    std::u16string From, To;
    RenameOutcome Predicted = RenameOutcome::Renamed;  // Renamed: the model sees no obstacle
};

// The look-ahead: Ahead(n) offers steps and applies each at once as if it turns out as
// predicted, keeping in a ring what is needed to take it back. So at any time
//   - model_, moved_, the counts and the settled outcomes are those of the run after every
//     waiting step has gone as predicted;
//   - ring entry i (from head_) holds the step, the State just before it was offered, and
//     what its prediction changed in the model and the marks;
//   - the steps wait in the order in which they must be tried.
// ReportAhead(true-to-prediction) only drops the first entry, its effect being applied
// already. Otherwise every waiting entry is taken back, latest first, the State before the
// first is restored and its real outcome applied; the ring is then empty, and the next
// Ahead plans the rest anew from the truth.
class RenameSequence {
public:
    // `options` with its inputs normalised; `model` as the folder will be when the first
    // rename is tried; `heldName` the open log, which never moves, or empty. Without
    // `keepOutcomes` the result holds the counts alone.
    RenameSequence(const RenameOptions& options, std::vector<std::u16string> targets,
                   FolderModel model, std::u16string heldName, bool keepOutcomes = true);

    // The next rename to try, or null once the run is over. Targets that keep their names,
    // or fail without a rename being tried, are settled on the way.
    const RenameStep* Next();
    // What became of the rename that Next() gave.
    void Report(bool renamed);

    // The same, planned ahead so that the records of many renames can be written at once:
    // Ahead plans the steps to come, as they will be if every rename turns out as the
    // model predicts, until `count` wait (fewer at the end), and tells how many wait.
    // AheadStep(0) is the one to try now. ReportAhead says what became of it: true when
    // it went as predicted; false when not, and the steps after it, planned on that
    // prediction, are dropped (Ahead plans the right ones).
    std::size_t Ahead(std::size_t count);
    const RenameStep& AheadStep(std::size_t i) const;
    bool ReportAhead(bool renamed);

    // Ends the run here when every target still bears exactly one name of its own:
    // between two renames of a rule, or before the first target is parked, never while
    // one is. What was planned ahead is dropped. The count of targets not tried, or
    // nothing when the run cannot end here.
    std::optional<std::size_t> Stop();

    const RenameReport& Result() const { return report_; }
    const std::vector<std::u16string>& Targets() const { return targets_; }
    // Once the run is over: what it made, and the target names, without copies.
    // With names freed first, the outcomes are listed in target order (the order of the
    // numbers), not in the order the renames went.
    RenameReport TakeResult();
    std::vector<std::u16string> TakeTargets() { return std::move(targets_); }
    bool FoldsCase() const { return model_.FoldsCase(); }

private:
    enum class Phase : std::uint8_t { Rules, Parking, Final, Restore, Done };

    // Where the run stands when a step has been offered, and what reporting it changed:
    // enough to take the report back exactly.
    struct State {
        Phase phase;
        std::size_t index, parked, restoreIndex, settled, stillParked;
        std::optional<RenameOutcome> parkingFailure;
        RenameCounts counts;
    };
    struct Planned {
        RenameStep step;
        State before;
        bool moved = false;     // the model gave the file its new name
        int holder = -1;        // the target marked as moved, if any
        bool wasMoved = false;  // ... and whether it was marked before
    };
    State Now() const;
    void DropAhead();
    void Apply(bool renamed, Planned* planned);
    Planned& PlannedAt(std::size_t i) { return ring_[(head_ + i) % ring_.size()]; }

    const RenameStep* Offer(RenameStep::Action kind, const std::u16string& target,
                            const std::u16string& from, const std::u16string& to);
    RenameOutcome Predict(RenameStep::Action kind, const std::u16string& from,
                          const std::u16string& to) const;
    void Settle(std::size_t target, const std::u16string& newName, RenameOutcome outcome);
    // A rename that went through and gave its file a name that hides it.
    void CountHidden(bool renamed);

    // Rule 2 with names freed first: every new name is known before the first rename, and
    // the rules phase walks freeing_ instead of the targets.
    void PlanFreeing();
    std::size_t RulesCount() const { return freeing_ ? freeingSteps_.size() : targets_.size(); }
    std::size_t TargetAt(std::size_t index) const {
        return freeing_ ? freeingSteps_[index].Target : index;
    }
    const RenameStep* OfferFreeing();
    bool Parked(std::size_t target) const;

    const RenameOptions& options_;
    std::vector<std::u16string> targets_;
    bool freeing_ = false;
    std::vector<FreeingStep> freeingSteps_;
    std::vector<std::u16string> newNames_;     // freeing: per target
    std::vector<bool> cycleOpen_;              // freeing: per step, a target of it is parked
    std::vector<std::size_t> settledBefore_;   // freeing: per step, the targets settled before
    std::vector<std::size_t> settledTargets_;  // freeing: the target of each settled outcome
    std::vector<std::u16string> temporary_;
    FolderModel model_;
    std::u16string heldName_;
    std::vector<bool> moved_;  // per target: left its name before the run
    bool keepOutcomes_;
    RenameReport report_;
    RenameStep step_;
    std::u16string newName_;  // the rule's name for the target at hand
    bool awaiting_ = false;
    Phase phase_;
    std::size_t index_ = 0;
    std::size_t parked_ = 0;  // reverse order: targets moved to temporary names
    std::optional<RenameOutcome> parkingFailure_;
    std::vector<std::size_t> stillParked_;
    std::size_t restoreIndex_ = 0;
    std::vector<Planned> ring_;  // the steps ahead, from head_ on, reused round
    std::size_t head_ = 0;
    std::size_t waiting_ = 0;
};

// The model of `folder`'s entries as the renames will meet them: `names` as listed (or,
// when `listed` is false, the targets alone), without `goneName` (the old log the run
// deletes first) and with `heldName` (the new log, open while the renames run); names
// compared ignoring case with `foldsCase` (platform::FolderFoldsCase).
FolderModel ModelForRun(const std::vector<std::u16string>& names, bool listed,
                        const std::vector<std::u16string>& targets, std::u16string_view goneName,
                        std::u16string_view heldName, bool foldsCase = false);
// The same when the folder was listed and target i is names[entries[i]].
FolderModel ModelForRun(const std::vector<std::u16string>& names,
                        const std::vector<std::uint32_t>& entries, std::u16string_view goneName,
                        std::u16string_view heldName, bool foldsCase = false);

}  // namespace rivenor
