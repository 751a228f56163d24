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
#include "timestamp/time_source.h"
#include "timestamp/timestamp_engine.h"

namespace rivenor {

// The new times of one object; an empty field is left as it is.
struct PlannedTimes {
    std::optional<platform::FileTime> creation;
    std::optional<platform::FileTime> lastWrite;
    bool operator==(const PlannedTimes&) const = default;
};

// The picked values of the kinds to change, in UTC; creation times are left out where the
// platform cannot set them. Nothing when a picked value is no valid date-time.
std::optional<PlannedTimes> ConvertPickedTimes(const TimestampRequest& request);

// The inputs of a source other than the pickers, the reference file's times read once.
// False when the reference file cannot be read (kReferenceTimesUnreadable).
bool PrepareSource(const TimestampRequest& request, TimeSourceInputs& inputs);
inline constexpr char16_t kReferenceTimesUnreadable[] = u"基準ファイルの日時が読み取れません。";

// The object's new times by the request's source (`picked` for the pickers); false when
// its source gives it none, with `reason` saying why. The batch and its preview both take
// each object's times from here.
bool ObjectTimes(const TimestampRequest& request, const TimeSourceInputs& inputs,
                 const std::u16string& path, const PlannedTimes& picked, PlannedTimes& times,
                 NoTimesReason* reason = nullptr);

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
    NoTimesReason Reason = NoTimesReason::None;  // NoDate: why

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
// (or the invalid date-time, or the reference file's), Stopped when the user stopped the
// walk, Done with `plan` filled. The picked values are read through the host after the
// walk. Stopped, with nothing shown, when `observer` stopped it.
RunStatus PlanTimestamps(TimestampRequest& request, TimestampHost& host, RunControl& run,
                         TimesPlan& plan, PlanObserver* observer = nullptr);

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
std::u16string PlanOutcomeText(const PlanEntry& entry);

}  // namespace rivenor
