#pragma once
// The plan of a timestamp batch: every target of the walk with its identity, its times now
// and the times it will get (or why it gets none). The preview shows it and the batch
// carries it out, so both come from PlanTimestamps; a batch started from a preview carries
// out the plan shown or nothing.

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/run_control.h"
#include "common/run_status.h"
#include "platform/file_identity.h"
#include "platform/file_times.h"
#include "timestamp/timestamp_engine.h"

namespace rivenor {

// The new times of one object; an empty field is left as it is.
struct PlannedTimes {
    std::optional<platform::FileTime> creation;
    std::optional<platform::FileTime> lastWrite;
    bool operator==(const PlannedTimes&) const = default;
};

// Where an object's new times come from. The picked date-times give every object the same
// times; other sources may give each its own, or none.
class TimesSource {
public:
    virtual ~TimesSource() = default;
    // The new times of the object at `path`, whose times are `now`; nothing when the
    // source has no date for it.
    virtual std::optional<PlannedTimes> TimesFor(const std::u16string& path,
                                                 const platform::FileTimes& now) const = 0;
};

// The picked values of the request, converted once.
class PickedTimesSource : public TimesSource {
public:
    explicit PickedTimesSource(PlannedTimes times) : times_(times) {}
    std::optional<PlannedTimes> TimesFor(const std::u16string&,
                                         const platform::FileTimes&) const override {
        return times_;
    }

private:
    PlannedTimes times_;
};

// The picked values of the kinds to change, in UTC; creation times are left out where the
// platform cannot set them. Nothing when a picked value is no valid date-time.
std::optional<PlannedTimes> ConvertPickedTimes(const TimestampRequest& request);

enum class PlanOutcome : std::uint8_t {
    Changes,     // gets the new times
    NoDate,      // its source has no date for it: left as it is
    Unreadable,  // its times cannot be read (gone since the walk, no access)
    LinkLeft,    // a link its volume might follow: left as it is
};

// What the plan keeps of every target, small as a batch may have millions.
struct PlanEntry {
    static constexpr std::int64_t kKept = INT64_MIN;  // the kind is left as it is
    std::int64_t NewCreation = kKept;
    std::int64_t NewLastWrite = kKept;
    PlanOutcome Outcome = PlanOutcome::Changes;

    PlannedTimes New() const;
    void SetNew(const PlannedTimes& times);
    bool operator==(const PlanEntry&) const = default;
};

// What a target was found to be when it was planned.
struct ObjectState {
    platform::FileIdentity Identity;
    platform::FileTimes Now;
    bool operator==(const ObjectState& other) const {
        return Identity == other.Identity && Now.creation == other.Now.creation &&
               Now.lastWrite == other.Now.lastWrite;
    }
};

struct TimesPlan {
    std::u16string Folder;  // the batch's folder, as the request names it
    BatchLists Lists;
    std::vector<PlanEntry> Entries;  // one per target, in walk order
    // The state of each target, kept only when asked for (a preview shows them); a batch
    // hands them to its observer instead.
    bool KeepStates = false;
    std::vector<ObjectState> States;

    std::u16string PathOf(std::size_t i) const { return Lists.TargetPath(i); }
};

// Told of each target once it is planned, in walk order (targets left alone as links have
// no state: it is empty). False stops the planning: the plan is not to be carried out.
class PlanObserver {
public:
    virtual ~PlanObserver() = default;
    virtual bool Planned(std::size_t i, const ObjectState& state, const PlanEntry& entry) = 0;
};

// The walk of a batch over `request.Target` and the plan of each target, with the batch's
// messages: Failed after the folder's, NothingFound after "該当するファイルがありませんでした。"
// (or the invalid date-time), Stopped when the user stopped the walk, Done with `plan`
// filled. `source` null: the picked values, read through the host after the walk.
// Stopped, with nothing shown, when `observer` stopped it.
RunStatus PlanTimestamps(TimestampRequest& request, TimestampHost& host, RunControl& run,
                         TimesPlan& plan, const TimesSource* source = nullptr,
                         PlanObserver* observer = nullptr);

// Compares a plan being made with `shown` (a preview's, with its states): the same
// targets in the same order, each the same object with the same new times and outcome.
class ShownPlanCheck : public PlanObserver {
public:
    ShownPlanCheck(const TimesPlan& shown, const TimesPlan& planning)
        : shown_(shown), planning_(planning) {}
    bool Planned(std::size_t i, const ObjectState& state, const PlanEntry& entry) override;
    // After the planning: whether every target was as shown, and no other one came.
    bool AsShown() const;

private:
    const TimesPlan& shown_;
    const TimesPlan& planning_;
    bool differs_ = false;
};

struct PlanCounts {
    std::int32_t Changes = 0;
    std::int32_t NoDate = 0;
    std::int32_t Failed = 0;  // unreadable, and links left alone
    bool operator==(const PlanCounts&) const = default;
};
PlanCounts CountPlan(const TimesPlan& plan);

// What the preview says will happen: "N件のファイルの日時を変更します。",
// "N件のファイルは日時が見つからないため、変更しません。", "N件のファイルは変更出来ません。";
// "該当するファイルがありません。" for none.
std::vector<std::u16string> PlanSummaryLines(const PlanCounts& counts);

// Why a row gets no new times, as the preview shows it; empty for a row that changes.
std::u16string_view PlanOutcomeText(PlanOutcome outcome);

}  // namespace rivenor
