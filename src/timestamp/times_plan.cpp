/*
 * Works out what a timestamp batch would do to the targets of its folder, without changing them.
 * PlanTimestamps walks the folder, takes the picked values from the host, prepares the time source
 * and then lets several threads look at the targets, one part at a time. The threads share the
 * plan's entries and a buffer of states, and are kept apart by index instead of a lock. An
 * observer hears of the results on the calling thread, one part behind the looking; ShownPlanCheck
 * uses this to hold a new plan against one already shown. Counts and preview texts come from the
 * finished entries.
 */
#include "timestamp/times_plan.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "common/strings.h"
#include "platform/file_system.h"

namespace rivenor {

namespace {

constexpr char16_t kNothingMatched[] = u"該当するファイルがありませんでした。";
constexpr char16_t kInvalidDateTime[] = u"指定された日時が正しくありません。";

// Whether a link among the targets may have its times set: asked of its folder's volume,
// once for each run of targets in one folder.
class LinkGuard {
public:
    bool Allows(const BatchLists& lists, std::size_t i) {
        const std::size_t entry = lists.TargetList[i];
        if ((lists.EntryList.AttributesAt(entry) & platform::kAttributeReparsePoint) == 0) {
            return true;
        }
        const platform::NativeView path = lists.EntryList.NativePathAt(entry);
        // The separator stays in the folder. A path without one gives npos, and npos + 1 wraps to
        // 0, so its folder is empty.
        const platform::NativeView folder = path.substr(
            0, path.rfind(static_cast<platform::NativeChar>(platform::PathSeparator())) + 1);
        // folder_ starts out empty, so without known_ an empty folder would pass for one already
        // asked about and get the initial true.
        if (!known_ || folder != folder_) {
            folder_.assign(folder);
            safe_ = platform::LinkTimesSafe(platform::ToUtf16(folder_));
            known_ = true;
        }
        return safe_;
    }

private:
    platform::NativeString folder_;
    bool known_ = false;
    bool safe_ = true;
};

// Reads the object into `state` whatever the source, as its identity and present times are part of
// the plan. A failed read leaves both new times at kKept, the value a fresh PlanEntry starts with.
PlanEntry PlanOne(const TimestampRequest& request, const TimeSourceInputs& inputs,
                  const PlannedTimes& picked, const BatchLists& lists, std::size_t i,
                  platform::IdentityTimesReader& reader, ObjectState& state) {
    PlanEntry entry;
    if (!reader
             .Read(lists.EntryList.NativePathAt(lists.TargetList[i]), lists.TargetIsFolder(i),
                   request.OpenFlags, state.Identity, state.Now)
             .ok()) {
        entry.Outcome = PlanOutcome::Unreadable;
        return entry;
    }
    if (request.Source == TimeSource::Picked) {
        entry.SetNew(picked);
        return entry;
    }
    PlannedTimes times;
    if (ObjectTimes(request, inputs, lists.TargetPath(i), picked, times, &entry.Reason)) {
        entry.SetNew(times);
    } else {
        entry.Outcome = PlanOutcome::NoDate;
    }
    return entry;
}

// Looking at an object waits for no lock that setting times does, and a source that
// reads each file (the date taken) reads more: both gain from every core.
unsigned PlanThreads(const TimestampRequest& request, std::size_t count) {
    // Fewer than two full runs of 16 stay on the calling thread: 31 targets get 1 thread, 32 get
    // the requested number.
    if (count < 2 * 16) return 1;
    if (request.Threads != 0) return request.Threads;
    // hardware_concurrency may return 0 when the number of cores is unknown.
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

// The reverse of SetNew: kKept becomes an empty field again, so "leave as it is" survives the
// compact form.
PlannedTimes PlanEntry::New() const {
    PlannedTimes times;
    if (NewCreation != kKept) times.creation = platform::FileTime{NewCreation};
    if (NewLastWrite != kKept) times.lastWrite = platform::FileTime{NewLastWrite};
    return times;
}

void PlanEntry::SetNew(const PlannedTimes& times) {
    NewCreation = times.creation ? times.creation->ticks : kKept;
    NewLastWrite = times.lastWrite ? times.lastWrite->ticks : kKept;
}

// Creation is switched off here where the platform cannot set it, so later steps need not ask
// again. The reference file is the one source that can fail.
bool PrepareSource(const TimestampRequest& request, TimeSourceInputs& inputs) {
    inputs.Source = request.Source;
    inputs.SetCreation = request.SetCreation && platform::CanSetCreationTime();
    inputs.SetLastWrite = request.SetLastWrite;
    inputs.CreationLocal = request.CreationLocal;
    inputs.LastWriteLocal = request.LastWriteLocal;
    inputs.ShiftSeconds = request.ShiftSeconds;
    if (request.Source != TimeSource::ReferenceFile) return true;
    return ReadReferenceTimes(request.ReferencePath, request.OpenFlags, inputs.Reference);
}

// On false `times` is untouched. With picked times `reason` is not written either, so a caller
// must not read it then.
bool ObjectTimes(const TimestampRequest& request, const TimeSourceInputs& inputs,
                 const std::u16string& path, const PlannedTimes& picked, PlannedTimes& times,
                 NoTimesReason* reason) {
    if (request.Source == TimeSource::Picked) {
        times = picked;
        return true;
    }
    const ObjectNewTimes found = NewTimesFor(inputs, path, request.OpenFlags);
    if (reason) *reason = found.Reason;
    if (!found.Found()) return false;
    times = {found.Creation, found.LastWrite};
    return true;
}

// One value that cannot be converted rejects the whole batch, but a kind that is not to be changed
// is never converted: a bad creation time does no harm while SetCreation is off.
std::optional<PlannedTimes> ConvertPickedTimes(const TimestampRequest& request) {
    PlannedTimes times;
    if (request.SetCreation && platform::CanSetCreationTime()) {
        times.creation = platform::LocalToFileTime(request.CreationLocal);
        if (!times.creation) return std::nullopt;
    }
    if (request.SetLastWrite) {
        times.lastWrite = platform::LocalToFileTime(request.LastWriteLocal);
        if (!times.lastWrite) return std::nullopt;
    }
    return times;
}

RunStatus PlanTimestamps(TimestampRequest& request, TimestampHost& host, RunControl& run,
                         TimesPlan& plan, PlanObserver* observer) {
    // Assigning {} clears the plan's KeepStates too, which is the caller's wish and has to outlive
    // the reset.
    const bool keepStates = plan.KeepStates;
    plan = {};
    plan.KeepStates = keepStates;
    plan.Folder = request.Target;
    if (request.Target.empty()) {
        host.ShowMessage(Notice(kNothingMatched, MessageIcon::Warning));
        return RunStatus::NothingFound;
    }
    // A folder that cannot be read is no folder without matches.
    if (CheckBatchFolder(request.Target, host) != RunStatus::Done) return RunStatus::Failed;
    const TargetKind kind =
        request.IncludeFolders ? TargetKind::FilesAndFolders : TargetKind::FilesOnly;
    // Apart from a stop, whatever keeps the selection from being done is reported as NothingFound.
    if (const RunStatus found = SelectTargets(request.Target, kind, request.IncludeSubfolders, host,
                                              plan.Lists, request.WalkThreads, run);
        found != RunStatus::Done) {
        return found == RunStatus::Stopped ? found : RunStatus::NothingFound;
    }

    // This may change `request`, so it has to come before ConvertPickedTimes and PrepareSource,
    // which copy the values out of it.
    host.ReadPickedTimes(request);
    PlannedTimes picked;
    if (request.Source == TimeSource::Picked) {
        const std::optional<PlannedTimes> times = ConvertPickedTimes(request);
        if (!times) {
            host.ShowMessage(Notice(kInvalidDateTime, MessageIcon::Error));
            return RunStatus::NothingFound;
        }
        picked = *times;
    }
    TimeSourceInputs inputs;
    if (!PrepareSource(request, inputs)) {
        host.ShowMessage(Notice(kReferenceTimesUnreadable, MessageIcon::Error));
        return RunStatus::NothingFound;
    }
    const std::size_t count = plan.Lists.TargetList.size();
    // Sized before a thread starts: the workers write elements by index, and a vector that grew
    // meanwhile would move them.
    plan.Entries.resize(count);
    if (plan.KeepStates) plan.States.resize(count);
    // Objects are looked at on several threads, a part of the batch at a time, in runs of a
    // few; the observer hears of them in walk order on the calling thread, of each part
    // while the others look at the next. Parts are large enough that starting their
    // threads costs little beside the looking.
    constexpr std::size_t kPart = 1 << 16;
    constexpr std::size_t kRun = 16;
    const unsigned threads = PlanThreads(request, count);
    // Parts start at multiples of 65,536, so the part being told and the part being looked at use
    // different halves. Object 131,072 takes slot 0 again, after object 0 was told in the round
    // before.
    std::vector<ObjectState> states(std::min(count, 2 * kPart));  // two parts, in turn
    const auto stateOf = [&](std::size_t i) -> ObjectState& { return states[i % (2 * kPart)]; };
    // False when the observer stopped the planning.
    const auto tell = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const ObjectState& state = stateOf(i);
            if (plan.KeepStates) plan.States[i] = state;
            if (observer && !observer->Planned(i, state, plan.Entries[i])) return false;
        }
        return true;
    };
    std::size_t told = 0;
    for (std::size_t start = 0; start < count; start += kPart) {
        // A long planning can be stopped between its parts; nothing has changed yet.
        if (start > 0 && run.StopRequested()) return RunStatus::Stopped;
        const std::size_t end = std::min(count, start + kPart);
        std::atomic<std::size_t> next{start};
        // Run by the helpers and the calling thread alike. Guard and reader are made per thread,
        // so their remembered state needs no lock.
        const auto work = [&] {
            LinkGuard links;
            platform::IdentityTimesReader reader;
            // fetch_add gives each run to one thread. With 40 targets the runs start at 0, 16 and
            // 32, the last is cut at 40, and a thread that draws 48 leaves.
            for (std::size_t first; (first = next.fetch_add(kRun)) < end;) {
                for (std::size_t i = first; i < std::min(end, first + kRun); ++i) {
                    ObjectState& state = stateOf(i);
                    // The slot may still hold an object of two parts ago; a link left alone must
                    // be told with an empty state.
                    state = {};
                    PlanEntry& entry = plan.Entries[i];
                    if (links.Allows(plan.Lists, i)) {
                        entry = PlanOne(request, inputs, picked, plan.Lists, i, reader, state);
                    } else {
                        entry = {};
                        entry.Outcome = PlanOutcome::LinkLeft;
                    }
                }
            }
        };
        std::vector<std::thread> helpers;
        // No more threads than runs: 40 targets give (40 + 15) / 16 = 3, even on 8 cores. The
        // calling thread is one of them, so the loop below starts at 1.
        const unsigned partThreads =
            static_cast<unsigned>(std::min<std::size_t>(threads, (end - start + kRun - 1) / kRun));
        for (unsigned t = 1; t < partThreads; ++t) helpers.emplace_back(work);
        // Tells the part before while the helpers are busy with this one. In the first round the
        // range is empty.
        const bool going = tell(told, start);
        told = start;
        if (going) {
            work();
        } else {
            next = end;  // the helpers take no further run
        }
        // Needed on the stopped path as well: the helpers use `next` and `work` by reference, and
        // destroying a thread not yet joined ends the process. The join also makes their results
        // visible to the next `tell`.
        for (std::thread& helper : helpers) helper.join();
        if (!going) return RunStatus::Stopped;
    }
    // The loop tells one part late, so the last part is still due.
    if (!tell(told, count)) return RunStatus::Stopped;
    return RunStatus::Done;
}

// `planning_` must be the plan that PlanTimestamps is filling, as its lists are read here. The
// bounds come first: a target beyond the shown ones, or a shown plan without states, counts as a
// difference.
bool ShownPlanCheck::Planned(std::size_t i, const ObjectState& state, const PlanEntry& entry) {
    if (i >= shown_.Entries.size() || i >= shown_.States.size() || !(shown_.Entries[i] == entry) ||
        !(shown_.States[i] == state) ||
        shown_.Lists.EntryList.NativePathAt(shown_.Lists.TargetList[i]) !=
            planning_.Lists.EntryList.NativePathAt(planning_.Lists.TargetList[i])) {
        differs_ = true;
        return false;
    }
    return true;
}

// The sizes catch a plan that ended early, such as 8 targets where 10 were shown. Entries has its
// full size before the looking starts, so this answer counts only after PlanTimestamps returned
// Done.
bool ShownPlanCheck::AsShown() const {
    return !differs_ && planning_.Entries.size() == shown_.Entries.size();
}

PlanCounts CountPlan(const TimesPlan& plan) {
    PlanCounts counts;
    for (const PlanEntry& entry : plan.Entries) {
        switch (entry.Outcome) {
            case PlanOutcome::Changes:
                ++counts.Changes;
                break;
            case PlanOutcome::NoDate:
                ++counts.NoDate;
                break;
            // Unreadable and LinkLeft both land here.
            default:
                ++counts.Failed;
        }
    }
    return counts;
}

// Kinds with a count of 0 get no line, so the closing text appears only when all three are 0.
std::vector<std::u16string> PlanSummaryLines(const PlanCounts& counts) {
    std::vector<std::u16string> lines;
    if (counts.Changes > 0)
        lines.push_back(FormatDecimal(counts.Changes) + u"件のファイルの日時を変更します。");
    if (counts.NoDate > 0) {
        lines.push_back(FormatDecimal(counts.NoDate) +
                        u"件のファイルは日時が見つからないため、変更しません。");
    }
    if (counts.Failed > 0)
        lines.push_back(FormatDecimal(counts.Failed) + u"件のファイルは変更出来ません。");
    if (lines.empty()) lines.push_back(u"該当するファイルがありません。");
    return lines;
}

// For NoDate the words depend on the reason that ObjectTimes left in the entry.
std::u16string PlanOutcomeText(const PlanEntry& entry) {
    switch (entry.Outcome) {
        case PlanOutcome::Changes:
            return u"";
        case PlanOutcome::NoDate:
            return NoTimesReasonText(entry.Reason);
        case PlanOutcome::Unreadable:
            return u"日時を読めない";
        case PlanOutcome::LinkLeft:
            return u"リンクは安全に変更出来ない";
    }
    return u"";
}

}  // namespace rivenor
