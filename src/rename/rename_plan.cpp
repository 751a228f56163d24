#include "rename/rename_plan.h"

#include <algorithm>

#include "common/strings.h"
#include "platform/file_identity.h"
#include "platform/file_system.h"
#include "rename/new_names.h"
#include "rename/renames.h"

namespace rivenor {

bool IsFailure(RenameOutcome outcome) {
    return outcome != RenameOutcome::Renamed && outcome != RenameOutcome::Unchanged;
}

std::u16string_view OutcomeText(RenameOutcome outcome) {
    switch (outcome) {
        case RenameOutcome::Renamed:
            return u"変換";
        case RenameOutcome::Unchanged:
            return u"変更なし";
        case RenameOutcome::TakenByOther:
            return u"名前が使用中（対象外のファイル）";
        case RenameOutcome::TakenByWaiting:
            return u"名前が使用中（変換前の対象）";
        case RenameOutcome::TakenByRenamed:
            return u"名前が使用中（変換後の対象）";
        case RenameOutcome::InvalidName:
            return u"使えない名前";
        case RenameOutcome::NameTooLong:
            return u"名前が長すぎる";
        case RenameOutcome::NoFile:
            return u"ファイルがない";
        case RenameOutcome::LogInUse:
            return u"ログ出力中";
        case RenameOutcome::ParkingFailed:
            return u"一時名に移せない";
        case RenameOutcome::NotParked:
            return u"一時名への移動が中断";
        case RenameOutcome::Undecodable:
            return u"Shift_JISとして読めない";
        case RenameOutcome::Failed:
            break;
    }
    return u"変換出来ない";
}

FolderModel ModelForRun(const std::vector<std::u16string>& names, bool listed,
                        const std::vector<std::u16string>& targets, std::u16string_view goneName,
                        std::u16string_view heldName, bool foldsCase) {
    FolderModel model(listed ? names : std::vector<std::u16string>{}, {}, foldsCase);
    if (!goneName.empty()) model.Remove(goneName);
    // Targets bear their own names; unlisted ones are presumed there, for want of better.
    for (std::size_t i = targets.size(); i-- > 0;) {
        if (!listed || model.HolderOf(targets[i])) model.Set(targets[i], static_cast<int>(i));
    }
    if (!heldName.empty()) model.Set(heldName, FolderModel::kOther);
    return model;
}

FolderModel ModelForRun(const std::vector<std::u16string>& names,
                        const std::vector<std::uint32_t>& entries, std::u16string_view goneName,
                        std::u16string_view heldName, bool foldsCase) {
    // Each target holds its own entry; the first of them, were one listed twice.
    std::vector<int> holders(names.size(), FolderModel::kOther);
    for (std::size_t i = entries.size(); i-- > 0;) holders[entries[i]] = static_cast<int>(i);
    FolderModel model(names, holders, foldsCase);
    // The old log the run deletes first is never a target.
    if (!goneName.empty()) model.Remove(goneName);
    if (!heldName.empty()) model.Set(heldName, FolderModel::kOther);
    return model;
}

RenameSequence::RenameSequence(const RenameOptions& options, std::vector<std::u16string> targets,
                               FolderModel model, std::u16string heldName, bool keepOutcomes)
    : options_(options),
      targets_(std::move(targets)),
      model_(std::move(model)),
      heldName_(std::move(heldName)),
      moved_(targets_.size(), false),
      keepOutcomes_(keepOutcomes),
      phase_(options.Rule == RenameRule::Reverse ? Phase::Parking : Phase::Rules) {
    if (options.Rule == RenameRule::Reverse) {
        // Temporary names that no entry of the folder bears, not even one that is no target.
        temporary_ = TemporaryNamesFor(targets_, [this](std::u16string_view name) {
            return model_.HolderOf(name).has_value();
        });
    }
    if (options.Rule == RenameRule::Renumber && options.FreeNamesFirst) PlanFreeing();
    if (keepOutcomes_) report_.Targets.reserve(targets_.size());
}

void RenameSequence::PlanFreeing() {
    freeing_ = true;
    // Numbered by place, so that the order of the renames changes no number.
    newNames_.resize(targets_.size());
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        NewNameInto(options_, targets_[i], static_cast<std::int32_t>(i), newNames_[i]);
        newNames_[i].erase(0, std::min(newNames_[i].find_first_not_of(u' '), newNames_[i].size()));
    }
    freeingSteps_ =
        FreeingOrder(targets_.size(), [this](std::uint32_t i) -> std::optional<std::uint32_t> {
            const std::optional<int> holder = model_.HolderOf(newNames_[i]);
            if (!holder || *holder < 0 || model_.SameEntry(targets_[i], newNames_[i]))
                return std::nullopt;
            const auto other = static_cast<std::size_t>(*holder);
            // A target that keeps its name frees nothing.
            if (other >= targets_.size() || model_.SameEntry(targets_[other], newNames_[other]))
                return std::nullopt;
            return static_cast<std::uint32_t>(other);
        });
    cycleOpen_.assign(freeingSteps_.size(), false);
    settledBefore_.assign(freeingSteps_.size() + 1, 0);
    bool open = false;
    bool anyCycle = false;
    for (std::size_t k = 0; k < freeingSteps_.size(); ++k) {
        const FreeingStep::Action kind = freeingSteps_[k].Kind;
        if (kind == FreeingStep::Action::Park) open = anyCycle = true;
        cycleOpen_[k] = open && kind != FreeingStep::Action::Park;
        if (kind == FreeingStep::Action::Unpark) open = false;
        settledBefore_[k + 1] = settledBefore_[k] + (kind == FreeingStep::Action::Park ? 0 : 1);
    }
    if (!anyCycle) return;
    // Temporary names that no entry bears nor any target is to get.
    std::vector<std::u16string> wanted = newNames_;
    std::sort(wanted.begin(), wanted.end());
    temporary_ = TemporaryNamesFor(targets_, [this, &wanted](std::u16string_view name) {
        return model_.HolderOf(name).has_value() ||
               std::binary_search(wanted.begin(), wanted.end(), name);
    });
}

bool RenameSequence::Parked(std::size_t target) const {
    const std::optional<int> holder = model_.HolderOf(temporary_[target]);
    return holder && *holder == static_cast<int>(target);
}

const RenameStep* RenameSequence::OfferFreeing() {
    const FreeingStep& next = freeingSteps_[index_];
    const std::size_t target = next.Target;
    const std::u16string& name = targets_[target];
    switch (next.Kind) {
        case FreeingStep::Action::Park:
            return Offer(RenameStep::Action::Park, name, name, temporary_[target]);
        case FreeingStep::Action::Unpark:
            // Were it not parked, it tries its new name from its own, and fails as it would have.
            if (Parked(target))
                return Offer(RenameStep::Action::Rename, name, temporary_[target],
                             newNames_[target]);
            break;
        case FreeingStep::Action::Rename:
            break;
    }
    return Offer(RenameStep::Action::Rename, name, name, newNames_[target]);
}

const RenameStep* RenameSequence::Next() {
    const std::size_t count = targets_.size();
    for (;;) {
        switch (phase_) {
            case Phase::Rules: {
                if (index_ >= RulesCount()) {
                    // A target that could not take its new name goes back from a temporary one.
                    phase_ = freeing_ ? Phase::Restore : Phase::Done;
                    continue;
                }
                if (freeing_) return OfferFreeing();
                const std::u16string& name = targets_[index_];
                const platform::ConversionResult made =
                    options_.Rule == RenameRule::Convert
                        ? ConvertedNameInto(options_.Conversion, name, newName_)
                    : NewNameInto(options_, name, report_.Counts.ConvertedCount, newName_)
                        ? platform::ConversionResult::Changed
                        : platform::ConversionResult::Unchanged;
                if (made == platform::ConversionResult::Undecodable) {
                    // Counted as not converted: the name stays, but it is not as asked.
                    ++report_.Counts.FailedCount;
                    Settle(index_++, name, RenameOutcome::Undecodable);
                    continue;
                }
                if (made == platform::ConversionResult::Unchanged) {
                    Settle(index_++, name, RenameOutcome::Unchanged);
                    continue;
                }
                // A computed name never begins with spaces: they are easily lost or mistyped.
                // The normalization and the conversions change the form of the characters
                // and nothing else.
                if (options_.Rule != RenameRule::Normalize &&
                    options_.Rule != RenameRule::Convert) {
                    newName_.erase(0, std::min(newName_.find_first_not_of(u' '), newName_.size()));
                }
                return Offer(RenameStep::Action::Rename, name, name, newName_);
            }
            case Phase::Parking:
                if (index_ >= count) {
                    parked_ = count;
                    phase_ = Phase::Final;
                    index_ = 0;
                    continue;
                }
                return Offer(RenameStep::Action::Park, targets_[index_], targets_[index_],
                             temporary_[index_]);
            case Phase::Final: {
                if (index_ >= count) {
                    phase_ = Phase::Restore;
                    continue;
                }
                const std::u16string& finalName = targets_[count - 1 - index_];
                if (index_ >= parked_) {
                    // It kept its own name: nothing of it bears a temporary name.
                    const bool first = index_ == parked_ && parkingFailure_;
                    ++report_.Counts.FailedCount;
                    Settle(index_++, finalName,
                           first ? *parkingFailure_ : RenameOutcome::NotParked);
                    continue;
                }
                // A name from the folder is given back whole, leading spaces and all.
                return Offer(RenameStep::Action::Rename, targets_[index_], temporary_[index_],
                             finalName);
            }
            case Phase::Restore:
                if (restoreIndex_ >= stillParked_.size()) {
                    phase_ = Phase::Done;
                    continue;
                }
                {
                    const std::size_t i = stillParked_[restoreIndex_];
                    return Offer(RenameStep::Action::Restore, targets_[i], temporary_[i],
                                 targets_[i]);
                }
            case Phase::Done:
                return nullptr;
        }
    }
}

const RenameStep* RenameSequence::Offer(RenameStep::Action kind, const std::u16string& target,
                                        const std::u16string& from, const std::u16string& to) {
    step_.Kind = kind;
    step_.Target = target;
    step_.TargetIndex = static_cast<std::size_t>(&target - targets_.data());
    step_.From = from;
    step_.To = to;
    step_.Predicted = Predict(kind, step_.From, step_.To);
    awaiting_ = true;
    return &step_;
}

RenameOutcome RenameSequence::Predict(RenameStep::Action kind, const std::u16string& from,
                                      const std::u16string& to) const {
    // The same refusals, in the same order, as the renames themselves.
    if (!heldName_.empty() && from == heldName_) return RenameOutcome::LogInUse;
    if (!IsPlainName(from) || !IsPlainName(to)) return RenameOutcome::InvalidName;
    // A name the platform cannot hold would be saved under another one, or not at all.
    // A file going back to the name it had keeps it, whatever it is.
    if (kind != RenameStep::Action::Restore && !platform::NameIsValidHere(to))
        return RenameOutcome::InvalidName;
    if (!model_.HolderOf(from)) return RenameOutcome::NoFile;
    // The name it has already: done without asking the system, on every platform alike,
    // so that renumbering a folder numbered before keeps its numbers.
    if (from == to) return RenameOutcome::Renamed;
    if (!model_.Fits(to)) return RenameOutcome::NameTooLong;
    const std::optional<int> holder = model_.HolderOf(to);
    if (!holder) return RenameOutcome::Renamed;
    // The file's own name: a change of case alone is a rename of that file.
    if (model_.SameEntry(from, to)) return RenameOutcome::Renamed;
    if (*holder == FolderModel::kOther) return RenameOutcome::TakenByOther;
    return moved_[static_cast<std::size_t>(*holder)] ? RenameOutcome::TakenByRenamed
                                                     : RenameOutcome::TakenByWaiting;
}

void RenameSequence::Report(bool renamed) { Apply(renamed, nullptr); }

// `planned`, when given, learns what the model changed, so that it can be taken back.
void RenameSequence::Apply(bool renamed, Planned* planned) {
    if (!awaiting_) return;
    awaiting_ = false;
    RenameOutcome outcome = RenameOutcome::Renamed;
    if (!renamed) {
        outcome =
            step_.Predicted != RenameOutcome::Renamed ? step_.Predicted : RenameOutcome::Failed;
    } else {
        if (const std::optional<int> holder = model_.HolderOf(step_.From);
            holder && *holder != FolderModel::kOther) {
            const std::size_t target = static_cast<std::size_t>(*holder);
            if (planned != nullptr) {
                planned->holder = *holder;
                planned->wasMoved = moved_[target];
            }
            moved_[target] = true;
        }
        model_.Move(step_.From, step_.To);
        if (planned != nullptr) planned->moved = true;
    }
    switch (phase_) {
        case Phase::Rules:
            if (step_.Kind == RenameStep::Action::Park) {
                // A target that stays put fails where its new name is tried.
                ++index_;
                break;
            }
            ++(renamed ? report_.Counts.ConvertedCount : report_.Counts.FailedCount);
            CountHidden(renamed);
            if (!renamed && freeing_ && step_.From != step_.Target) {
                stillParked_.push_back(step_.TargetIndex);
            }
            Settle(TargetAt(index_++), step_.To, outcome);
            break;
        case Phase::Parking:
            if (renamed) {
                ++index_;
                break;
            }
            // The moving aside stops here: this target and the ones after keep their names.
            parked_ = index_;
            parkingFailure_ = outcome == RenameOutcome::LogInUse ||
                                      outcome == RenameOutcome::NoFile ||
                                      outcome == RenameOutcome::InvalidName
                                  ? outcome
                                  : RenameOutcome::ParkingFailed;
            phase_ = Phase::Final;
            index_ = 0;
            break;
        case Phase::Final:
            ++(renamed ? report_.Counts.ConvertedCount : report_.Counts.FailedCount);
            CountHidden(renamed);
            if (!renamed) stillParked_.push_back(index_);
            Settle(index_++, step_.To, outcome);
            break;
        case Phase::Restore:
            ++restoreIndex_;
            break;
        case Phase::Done:
            break;
    }
}

void RenameSequence::CountHidden(bool renamed) {
    if (renamed && platform::RenameHides(step_.Target, step_.To)) ++report_.Counts.HiddenCount;
}

RenameSequence::State RenameSequence::Now() const {
    return {phase_,
            index_,
            parked_,
            restoreIndex_,
            report_.Targets.size(),
            stillParked_.size(),
            parkingFailure_,
            report_.Counts};
}

std::size_t RenameSequence::Ahead(std::size_t count) {
    while (waiting_ < count) {
        const RenameStep* step = Next();
        if (step == nullptr) break;
        if (waiting_ == ring_.size()) {
            // Full: unroll into a larger ring, oldest first.
            std::vector<Planned> larger(std::max<std::size_t>(16, ring_.size() * 2));
            for (std::size_t i = 0; i < waiting_; ++i) larger[i] = std::move(PlannedAt(i));
            ring_ = std::move(larger);
            head_ = 0;
        }
        Planned& planned = PlannedAt(waiting_++);
        planned.step = *step;
        planned.before = Now();
        planned.moved = false;
        planned.holder = -1;
        Apply(step->Predicted == RenameOutcome::Renamed, &planned);
    }
    return waiting_;
}

const RenameStep& RenameSequence::AheadStep(std::size_t i) const {
    return ring_[(head_ + i) % ring_.size()].step;
}

bool RenameSequence::ReportAhead(bool renamed) {
    if (waiting_ == 0) return true;
    Planned& first = PlannedAt(0);
    if (renamed == (first.step.Predicted == RenameOutcome::Renamed)) {
        head_ = (head_ + 1) % ring_.size();
        --waiting_;
        return true;
    }
    const RenameStep step = first.step;
    DropAhead();
    step_ = step;
    awaiting_ = true;
    Report(renamed);
    return false;
}

void RenameSequence::DropAhead() {
    if (waiting_ == 0) return;
    // Taken back, latest first: the model, the marks, and where the run stood.
    for (std::size_t i = waiting_; i-- > 0;) {
        const Planned& planned = PlannedAt(i);
        if (planned.moved) model_.Move(planned.step.To, planned.step.From);
        if (planned.holder >= 0)
            moved_[static_cast<std::size_t>(planned.holder)] = planned.wasMoved;
    }
    const State before = PlannedAt(0).before;
    phase_ = before.phase;
    index_ = before.index;
    parked_ = before.parked;
    restoreIndex_ = before.restoreIndex;
    parkingFailure_ = before.parkingFailure;
    report_.Counts = before.counts;
    report_.Targets.resize(before.settled);
    if (freeing_ && keepOutcomes_) settledTargets_.resize(before.settled);
    stillParked_.resize(before.stillParked);
    awaiting_ = false;
    waiting_ = 0;
    head_ = 0;
}

std::optional<std::size_t> RenameSequence::Stop() {
    DropAhead();
    if (phase_ != Phase::Rules && !(phase_ == Phase::Parking && index_ == 0)) return std::nullopt;
    if (freeing_) {
        // Never while a target of a cycle bears its temporary name.
        if (index_ < cycleOpen_.size() && cycleOpen_[index_]) return std::nullopt;
        const std::size_t done = settledBefore_[std::min(index_, freeingSteps_.size())];
        phase_ = Phase::Done;
        return targets_.size() - done;
    }
    const std::size_t left = targets_.size() - std::min(index_, targets_.size());
    phase_ = Phase::Done;
    return left;
}

void RenameSequence::Settle(std::size_t target, const std::u16string& newName,
                            RenameOutcome outcome) {
    if (!keepOutcomes_) return;
    report_.Targets.push_back({targets_[target], newName, outcome});
    if (freeing_) settledTargets_.push_back(target);
}

RenameReport RenameSequence::TakeResult() {
    if (freeing_ && settledTargets_.size() == report_.Targets.size()) {
        std::vector<TargetOutcome> ordered(targets_.size());
        std::vector<bool> filled(targets_.size(), false);
        for (std::size_t i = 0; i < settledTargets_.size(); ++i) {
            ordered[settledTargets_[i]] = std::move(report_.Targets[i]);
            filled[settledTargets_[i]] = true;
        }
        // A stopped run settled only some.
        report_.Targets.clear();
        for (std::size_t t = 0; t < ordered.size(); ++t) {
            if (filled[t]) report_.Targets.push_back(std::move(ordered[t]));
        }
    }
    return std::move(report_);
}

}  // namespace rivenor
