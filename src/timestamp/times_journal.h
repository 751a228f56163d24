#pragma once
// The record that lets a timestamp batch be taken back and carried out again. Each batch
// is a change of its folder's history (platform/change_history.h), its journal beside the
// rename runs' and written whole before the batch changes anything.
//
// Layout, UTF-8 with CR LF: the line "Rivenor times journal 1"; the folder's lines "F", "K"
// and "M" as in a rename journal; per object "T", its path below the folder (a name
// escaped as in a rename journal, the parts between path separators), its device, file
// number and size, its old creation (or "-" where the volume keeps none), last-access and
// last-write times, and its new creation and last-write times ("-": not changed), times
// in 100 ns ticks since 1601-01-01 UTC, tab-separated, "=" for a number the same as in the
// record before; "E" once every record is written.
// A journal without its "E" line was cut short and is never used.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/append_file.h"
#include "platform/file_identity.h"
#include "platform/file_times.h"
#include "platform/native_name.h"
#include "timestamp/times_plan.h"
#include "timestamp/timestamp_engine.h"

namespace rivenor {

struct TimesRecord {
    std::u16string Path;              // below the folder, without a trailing separator
    platform::FileIdentity Identity;  // device, file and size; `modified` is not kept
    platform::FileTimes Old;
    PlannedTimes New;
};

struct TimesJournal {
    std::u16string Folder;
    std::vector<TimesRecord> Records;
    // A record names something outside the folder (an absolute path, "." or "..", a name
    // the system cannot hold) or cannot be read: nothing of it is taken back.
    bool Refused = false;
};

// The journal of the newest timestamp batch of `folder`'s history not undone yet; empty
// when there is none.
std::u16string TimesJournalPath(const std::u16string& folder);

// Writes the journal of a batch while it is planned, a large part at a time, beside the
// folder's history. End makes the batch a change of the history (platform/change_history.h)
// and puts the journal, whole and on the disk, where the change names it. A journal that
// was never ended is removed.
class TimesJournalWriter {
public:
    explicit TimesJournalWriter(std::u16string folder);
    ~TimesJournalWriter();
    TimesJournalWriter(const TimesJournalWriter&) = delete;
    TimesJournalWriter& operator=(const TimesJournalWriter&) = delete;

    // The record of an object that is to change, `below` the folder in the walk's own form.
    // False once the journal cannot be written: the batch must not start then.
    bool Add(platform::NativeView below, const ObjectState& state, const PlanEntry& entry);
    // Writes the rest and the end, down to the disk, and enters the change in the history
    // as `what` (TimesChangeText).
    bool End(const std::u16string& what);
    // Where the journal goes: while it is written, then the history's name for it.
    const std::u16string& Path() const { return path_; }

private:
    bool Open();
    bool Write();

    std::u16string folder_;
    std::u16string path_;
    platform::AppendFile file_;
    std::string pending_;
    std::u16string name_;                     // POSIX: a path that is not plain ASCII, converted
    std::array<std::int64_t, 8> previous_{};  // the numbers of the record before
    std::int64_t records_ = 0;
    bool known_ = false;  // there was a record before
    bool failed_ = false;
    bool ended_ = false;
};

// The journal at `path` of `folder`, or nothing when there is none, it was cut short, it
// cannot be read or it belongs to another folder.
std::optional<TimesJournal> ReadTimesJournalAt(const std::u16string& path,
                                               const std::u16string& folder);
// That of the newest batch not undone yet (TimesJournalPath).
std::optional<TimesJournal> ReadTimesJournal(const std::u16string& folder);

// What a batch of `request` is in the history: the source and the times in words, as
// "タイムスタンプの変更: 指定した日時（更新日時 2024/07/15 12:00:00）",
// "タイムスタンプの変更: 日時をずらす -01:00:00（更新日時）".
std::u16string TimesChangeText(const TimestampRequest& request);

}  // namespace rivenor
