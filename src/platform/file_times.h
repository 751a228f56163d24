#pragma once
// File times of files and folders, and the conversion between local calendar time and
// UTC file time. File times are kept as the platform-neutral count of 100-nanosecond
// ticks since 1601-01-01 UTC, so the same values travel through both platforms.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_identity.h"
#include "platform/fs_result.h"
#include "platform/native_name.h"
#include "platform/process.h"

namespace rivenor::platform {

inline constexpr std::int64_t kTicksPerSecond = 10'000'000;
// 1970-01-01 00:00:00 UTC in ticks since 1601-01-01.
inline constexpr std::int64_t kUnixEpochTicks = 116'444'736'000'000'000;

struct FileTime {
    std::int64_t ticks = 0;
    auto operator<=>(const FileTime&) const = default;
};

inline constexpr FileTime FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds = 0) {
    return {kUnixEpochTicks + seconds * kTicksPerSecond + nanoseconds / 100};
}

// The open flag that lets a folder be opened for its times (backup semantics on
// Windows); the window sets it where GetPlatformId() reports the NT family. Without it
// in `openFlags`, opening a folder fails.
inline constexpr std::uint32_t kOpenFolderFlag = 0x02000000;

// Whether this platform can change creation times. Ordinary Linux file systems keep a
// birth time but give no way to set it.
bool CanSetCreationTime();

// Whether the times of a symbolic link in `folder` can be set without touching what it
// leads to. FUSE volumes may follow the link whatever they are asked (sshfs does): there
// a link is better left alone. Windows: always.
bool LinkTimesSafe(const std::u16string& folder);
// Tests: every folder answers `safe`, or as its volume does again with nullopt.
void ForceLinkTimesSafeForTesting(std::optional<bool> safe);

struct FileTimes {
    std::optional<FileTime> creation;  // empty where the file system keeps none
    FileTime lastAccess;
    FileTime lastWrite;
};

// Times to write; an empty field keeps the object's current value.
struct FileTimeChange {
    std::optional<FileTime> creation;
    std::optional<FileTime> lastAccess;
    std::optional<FileTime> lastWrite;
};

enum class TimesAccess { Read, ReadWrite };

// A file or folder opened to read or set its times. A symbolic link is never followed:
// the link's own times are read and set.
class FileTimesHandle {
public:
    FileTimesHandle() = default;
    ~FileTimesHandle();
    FileTimesHandle(const FileTimesHandle&) = delete;
    FileTimesHandle& operator=(const FileTimesHandle&) = delete;

    // Opens an existing object; fails when it is missing, or is a folder and `openFlags`
    // lacks kOpenFolderFlag.
    FsResult Open(const std::u16string& path, TimesAccess access, std::uint32_t openFlags);
    FsResult Get(FileTimes& times) const;
    // Writes the given times together. Fails with the platform's "not supported" error,
    // changing nothing, when a creation time is given and CanSetCreationTime() is false.
    FsResult Set(const FileTimeChange& change);
    void Close();
    bool IsOpen() const { return open_; }

private:
    std::string nativePath_;
    TimesAccess access_ = TimesAccess::Read;
    bool open_ = false;
};

// Within this distance a time read back counts as the one given: FAT keeps last-write
// times in steps of 2 s, exFAT in steps of 10 ms, most other volumes exactly.
inline constexpr std::int64_t kStoredTimeTolerance = 2 * kTicksPerSecond;

// Whether a time read back is the one given, within kStoredTimeTolerance.
inline constexpr bool TimeStoredAsGiven(FileTime given, FileTime stored) {
    const std::int64_t difference = stored.ticks - given.ticks;
    return difference > -kStoredTimeTolerance && difference < kStoredTimeTolerance;
}

// What a change that was read back found. Only the creation and last-write times are
// compared: FAT keeps the last-access time as a date only.
enum class TimesReadBack { NotRead, Stored, NotStored };

struct TimesSetOutcome {
    FsResult result;
    TimesReadBack readBack = TimesReadBack::NotRead;
    // NotStored: the time that the volume made of the one given, and whether the object's
    // old times could be put back.
    std::optional<FileTime> storedAs{};
    bool restored = false;

    bool changed() const { return result.ok() && readBack != TimesReadBack::NotStored; }
};

// The volumes a batch has read back, shared by the writers of its threads, so that each
// volume is read back once in the batch and no object of a volume is changed while
// another thread still finds out whether that volume keeps the time.
class VolumeChecks {
public:
    enum class Turn {
        Check,    // the caller reads the volume back, then calls Finish
        Checked,  // done: the volume kept the time
        Refused,  // done: it did not; its objects are left alone
    };
    // Waits while another writer checks `volume`.
    Turn Claim(std::uint64_t volume);
    enum class Verdict { Unknown, Stored, NotStored };
    // Unknown gives the check back to the next object of the volume.
    void Finish(std::uint64_t volume, Verdict verdict);

private:
    std::mutex mutex_;
    std::condition_variable finished_;
    struct Volume {
        std::uint64_t id;
        Verdict verdict;
        bool checking;
    };
    std::vector<Volume> volumes_;
};

// Sets the times of many objects one after another, as a batch does. On POSIX it keeps
// the folder it last worked in open, so each object costs a lookup of its own name rather
// than of its whole path. Results are those of FileTimesHandle Open + Set.
//
// The first object on each volume that the writer meets is read back after the change,
// so a time that the volume cannot hold (beyond its range, or wrapped round) is found
// once per volume instead of once per object; when it is, that object's old times are
// put back. A folder is taken as possibly a volume of its own (a mount point).
//
// With a root, the folder of each object below it is opened from the root with no link
// followed on the way (POSIX: openat2 RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS), so a
// folder swapped for a link after the walk leads nowhere. The root is told by its identity
// as the walk found it, not by its path: a chosen link that leads elsewhere by now gets
// no object changed below it.
class FileTimesWriter {
public:
    FileTimesWriter() : checks_(&ownChecks_) {}
    // `root` with its trailing separator; `shared` the checks of the batch's other writers;
    // `walked` the root as the walk opened it, when known.
    FileTimesWriter(const std::u16string& root, VolumeChecks* shared,
                    const std::optional<FileIdentity>& walked = std::nullopt);
    ~FileTimesWriter();
    FileTimesWriter(const FileTimesWriter&) = delete;
    FileTimesWriter& operator=(const FileTimesWriter&) = delete;

    TimesSetOutcome Set(const std::u16string& path, std::uint32_t openFlags,
                        const FileTimeChange& change);
    // The same by the walk's own form of the path, `isFolder` for a folder (what the other
    // form tells by its trailing separator): a batch converts nothing per object.
    TimesSetOutcome Set(NativeView path, bool isFolder, std::uint32_t openFlags,
                        const FileTimeChange& change);
    // An object whose volume another writer found unable to keep the time is not
    // changed: Failure(kLeftAlone), not to be counted.
    static constexpr int kLeftAlone = -2;

private:
    TimesSetOutcome SetNative(const std::u16string* path, std::uint32_t openFlags,
                              const FileTimeChange& change);

    std::string native_;  // POSIX: the object in hand, kept to spare an allocation each
    std::string folder_;
    std::intptr_t folderHandle_ = -1;
    std::optional<std::uint64_t> folderVolume_;  // the volume of the folder kept open
    std::string root_;                           // POSIX: native, with its separator
    std::intptr_t rootHandle_ = -1;
    bool rootMoved_ = false;   // the root leads to another folder than the walk read
    std::u16string rootPath_;  // Windows: the root as given, and where it leads
    std::u16string rootFinal_;
    VolumeChecks ownChecks_;
    VolumeChecks* checks_;
};

// Opens, reads and closes in one step.
FsResult ReadFileTimes(const std::u16string& path, std::uint32_t openFlags, FileTimes& times);
// The object's identity (as GetFileIdentity) and its times (as ReadFileTimes) together, in
// one look where the platform allows: what a batch records before it changes anything.
FsResult ReadIdentityAndTimes(const std::u16string& path, std::uint32_t openFlags,
                              FileIdentity& identity, FileTimes& times);

// Reads the identity and times of many objects one after another, as a batch's plan does,
// by the walk's own form of their paths. On POSIX it keeps the folder it last looked in
// open, so each object costs a lookup of its own name rather than of its whole path.
// Results are those of ReadIdentityAndTimes.
class IdentityTimesReader {
public:
    IdentityTimesReader() = default;
    ~IdentityTimesReader();
    IdentityTimesReader(const IdentityTimesReader&) = delete;
    IdentityTimesReader& operator=(const IdentityTimesReader&) = delete;

    FsResult Read(NativeView path, bool isFolder, std::uint32_t openFlags, FileIdentity& identity,
                  FileTimes& times);

private:
    std::string folder_;  // POSIX: the folder kept open, and the name in hand
    std::string name_;
    std::intptr_t folderHandle_ = -1;
};

// A local calendar time to a UTC file time, with the time-zone rules in force at that
// date (daylight saving as it was or will be then, not as it is now). Empty when the
// fields are out of range.
std::optional<FileTime> LocalToFileTime(const LocalDateTime& local);

// A UTC file time to local calendar time, with the rules in force at that date; the
// sub-second part is dropped. Empty when the time is beyond what the platform converts.
std::optional<LocalDateTime> FileTimeToLocal(FileTime time);

}  // namespace rivenor::platform
