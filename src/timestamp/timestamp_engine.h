#pragma once
// The only writer of file times: sets the creation time, the last-write time (and with
// it the last-access time), or both, of one file or folder, or of the files (and
// optionally the folders) under a folder, to picked local date-times.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/host.h"
#include "common/run_control.h"
#include "common/run_status.h"
#include "platform/file_times.h"
#include "platform/folder_walk.h"
#include "platform/process.h"
#include "timestamp/time_source.h"

namespace rivenor {

struct TimesPlan;

// What a change is applied to.
enum class TimesTarget : std::uint8_t {
    FolderContents,  // a batch over the folder's files (and folders, and subfolders)
    OneObject,       // the file or folder named
};

struct TimestampRequest {
    std::u16string Target;  // the folder whose contents change, or the object
    TimesTarget TargetMode = TimesTarget::FolderContents;
    bool SetCreation = false;
    bool SetLastWrite = false;  // the last-access time follows the last-write time
    platform::LocalDateTime CreationLocal;
    platform::LocalDateTime LastWriteLocal;
    bool IncludeSubfolders = false;  // a batch: descend at any depth
    bool IncludeFolders = false;     // a batch: the folders met get the new times too
    std::uint32_t OpenFlags = 0;     // FolderOpenFlag
    // Threads setting times at once in a batch; 0 for as many as help (TimestampThreads).
    // Each thread takes runs of 64 objects, so a batch of fewer than 128 objects is done
    // on the calling thread alone, every file call and every host call there.
    unsigned Threads = 0;
    // Threads reading folders at once in a batch's walk; 0 for every core.
    unsigned WalkThreads = 0;
    // Where the new times come from; for any source but Picked, each object's own (an
    // object its source gives none is left as it is and counted in NoTimes).
    TimeSource Source = TimeSource::Picked;
    std::int64_t ShiftSeconds = 0;  // Shift: the offset, from ParseTimeShift
    std::u16string ReferencePath;   // ReferenceFile: the file whose times are copied
    // A batch writes the journal its undo reads (times_journal.h) before any change.
    bool KeepJournal = true;
};

// Setting times scales with threads up to a few: past that they wait for one another
// in the file system's lock. The threads a batch asked for `requested` (0) uses.
inline constexpr unsigned kTimestampThreadLimit = 4;
unsigned TimestampThreads(unsigned requested);

class TimestampHost : public MessageHost {
public:
    // Called after a batch walk and before any time changes: the window reads the kinds
    // and the picked values now, so what the pickers hold when the walk ends applies.
    virtual void ReadPickedTimes(TimestampRequest& request) { (void)request; }
};

struct TimestampResult {
    std::int32_t Changed = 0;
    std::int32_t Failed = 0;
    // Objects left as they were because their source gave them no date.
    std::int32_t NoTimes = 0;
    // NothingFound: nothing was attempted, and the engine has already said why.
    // Stopped: the user stopped the run; `NotTried` objects were left as they were.
    RunStatus Status = RunStatus::Done;
    std::int32_t NotTried = 0;
    // A volume made something else of the picked time: the object read back has its old
    // times again (unless `Restored` is false) and nothing after it was changed.
    bool NotStored = false;
    bool Restored = true;
    std::optional<platform::FileTime> Picked{};    // the time given, in UTC
    std::optional<platform::FileTime> StoredAs{};  // what the volume kept instead
    // Links left alone (and counted as failed) where their volume could not promise to
    // change them and not what they lead to.
    std::int32_t LinksLeft = 0;
    // Folders of the batch's walk that could not be read: nothing in them was changed.
    platform::UnreadFolders Unread{};

    std::int32_t Matched() const { return Changed + Failed; }
    TimestampResult& operator+=(const TimestampResult& other);
};

// A batch shows its progress through `run` (TimestampProgressCaption) and asks it for a
// stop once per folder of its walk and before each object; a stopped batch changes
// nothing after the object in hand. It carries out the plan of PlanTimestamps
// (times_plan.h); with `shown`, only when its plan is that one (Outdated otherwise, after
// the message).
TimestampResult ApplyTimestamps(TimestampRequest request, TimestampHost& host,
                                RunControl& run = Unwatched(), const TimesPlan* shown = nullptr);

// Several objects, one after the other, their results summed: `run` is asked for a stop
// before each (Stopped, with the objects left counted as not tried), and an object whose
// volume cannot keep the picked time ends the run.
TimestampResult ApplyTimestampsToEach(const std::vector<TimestampRequest>& requests,
                                      TimestampHost& host, RunControl& run = Unwatched());

// Failed after "'folder' フォルダが読み込めないため、処理は行いません。" when the folder of a
// batch is no folder any more (deleted or renamed since the window listed it); Done,
// silently, otherwise. The window checks it before its question; the batch checks it
// again. One look-up, not a listing: the batch's walk is the only listing.
RunStatus CheckBatchFolder(const std::u16string& folder, MessageHost& host);

enum class TargetKind { FilesOnly, FilesAndFolders };

// The entries found by a batch walk and, in walk order, the indexes of those whose times
// the batch sets.
struct BatchLists {
    platform::EntryTable EntryList;
    std::vector<std::size_t> TargetList;
    platform::UnreadFolders Unread;  // folders of the walk that could not be read

    // The full path of the i-th target (from 0). A folder's path ends with the path
    // separator; a link to a folder does not, so that the link itself is changed.
    std::u16string TargetPath(std::size_t i) const;
    // A folder of the batch's own, named with a trailing separator by TargetPath.
    bool TargetIsFolder(std::size_t i) const;
};

// Appends the entries under `folder` to `entries`, depth-first, each folder before its
// contents; links to folders are listed but never entered. False when the user stopped
// the walk.
bool GatherEntries(const std::u16string& folder, bool includeSubfolders, RunControl& run,
                   platform::EntryTable& entries, unsigned walkThreads = 0,
                   platform::UnreadFolders* unread = nullptr);

// Builds both lists for `folder`. NothingFound, after showing the message (which names
// the folders that could not be read), when nothing matched; Stopped, with nothing shown, when the
// user stopped the walk; Done otherwise. Hidden and system entries are selected like any other.
RunStatus SelectTargets(const std::u16string& folder, TargetKind kind, bool includeSubfolders,
                        MessageHost& host, BatchLists& lists, unsigned walkThreads = 0,
                        RunControl& run = Unwatched());

// The message after a change command: nothing when nothing matched; "変更しました。" (or
// its failure) for a single target; the count of changed and of failed objects otherwise;
// for a time that a volume could not keep, what it kept instead and what was changed;
// for a stopped batch, what was changed and what was left as it was; and the folders
// that the walk could not read.
std::optional<MessageBoxRequest> TimestampResultMessage(const TimestampResult& result,
                                                        bool singleTarget);

// The caption during a batch: "日時を変更中・・・ 1,234／50,000".
std::u16string TimestampProgressCaption(std::int32_t done, std::int32_t total);

}  // namespace rivenor
