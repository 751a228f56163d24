// File times on Windows: GetFileTime / SetFileTime on a handle opened for its attributes
// only. Attribute access is all SetFileTime needs, and it is never refused for sharing
// reasons or by the read-only attribute, so a file that another program holds open, or
// one marked read-only, has its times set as on POSIX. Folders open only with backup
// semantics, as the caller's flags ask.

#include "platform/file_times.h"

#include <algorithm>
#include <functional>

#include "platform/win32/win32_api.h"

namespace rivenor::platform {

using win32::ApiPath;
using win32::InjectedAt;
using win32::ScopedHandle;

namespace {

FILETIME ToFiletime(FileTime time) {
    const auto ticks = static_cast<std::uint64_t>(time.ticks);
    return {static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

// A FILETIME of 0 tells SetFileTime to leave that time as it is, so the one instant it
// stands for, 1601-01-01 00:00:00 UTC, is set 100 ns later: a time every reader shows as
// the one picked, and within what counts as stored.
FILETIME ToSettableFiletime(FileTime time) {
    return ToFiletime(time.ticks == 0 ? FileTime{1} : time);
}

// Writes the given times in one call; a null pointer leaves that time as it is.
bool SetGivenTimes(HANDLE file, const FileTimeChange& change) {
    FILETIME creation, lastAccess, lastWrite;
    if (change.creation) creation = ToSettableFiletime(*change.creation);
    if (change.lastAccess) lastAccess = ToSettableFiletime(*change.lastAccess);
    if (change.lastWrite) lastWrite = ToSettableFiletime(*change.lastWrite);
    return SetFileTime(file, change.creation ? &creation : nullptr,
                       change.lastAccess ? &lastAccess : nullptr,
                       change.lastWrite ? &lastWrite : nullptr) != 0;
}

FileTime FromFiletime(const FILETIME& time) {
    return {static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                      time.dwLowDateTime)};
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// What a SYSTEMTIME can hold; POSIX accepts the same range.
bool IsValidCalendarTime(const LocalDateTime& t) {
    return t.year >= 1601 && t.year <= 30827 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
           t.day <= DaysInMonth(t.year, t.month) && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 &&
           t.minute <= 59 && t.second >= 0 && t.second <= 59;
}

// The object itself, never what a link points to; a folder (or a link to one) only with
// backup semantics.
HANDLE OpenForTimes(const std::string& seamPath, DWORD access, std::uint32_t openFlags) {
    const std::u16string path = DecodeUtf8Escaped(seamPath);
    const DWORD flags = FILE_FLAG_OPEN_REPARSE_POINT | (openFlags & kOpenFolderFlag);
    return CreateFileW(ApiPath(path).c_str(), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, flags, nullptr);
}

std::function<bool(int, TIME_ZONE_INFORMATION&)> forcedZoneRules;

// The current zone's rules as they were (or will be) in `year`; where the system cannot
// tell, null, which means the rules in force now.
class ZoneRules {
public:
    explicit ZoneRules(int year)
        : known_(forcedZoneRules ? forcedZoneRules(year, rules_)
                                 : GetTimeZoneInformationForYear(static_cast<USHORT>(year), nullptr,
                                                                 &rules_) != FALSE) {}
    const TIME_ZONE_INFORMATION* get() const { return known_ ? &rules_ : nullptr; }

private:
    TIME_ZONE_INFORMATION rules_{};
    bool known_;
};

std::optional<bool> forcedLinkTimesSafe;

}  // namespace

bool CanSetCreationTime() { return true; }

// FILE_FLAG_OPEN_REPARSE_POINT opens the link itself on every Windows volume.
bool LinkTimesSafe(const std::u16string&) { return forcedLinkTimesSafe.value_or(true); }

void ForceLinkTimesSafeForTesting(std::optional<bool> safe) { forcedLinkTimesSafe = safe; }

namespace win32 {
void ForceZoneRulesForTesting(std::function<bool(int year, TIME_ZONE_INFORMATION& rules)> rules) {
    forcedZoneRules = std::move(rules);
}
}  // namespace win32

FileTimesHandle::~FileTimesHandle() { Close(); }

// The handle type carries no system handle, so the object is checked here and opened
// again by Get and Set for the one call each needs.
FsResult FileTimesHandle::Open(const std::u16string& path, TimesAccess access,
                               std::uint32_t openFlags) {
    Close();
    const DWORD attributes = GetFileAttributesW(ApiPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return win32::LastError();
    // As CreateFileW answers a folder opened without backup semantics.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && (openFlags & kOpenFolderFlag) == 0) {
        return FsResult::Failure(ERROR_ACCESS_DENIED);
    }
    nativePath_ = win32::SeamPath(path);
    access_ = access;
    open_ = true;
    return FsResult::Success();
}

FsResult FileTimesHandle::Get(FileTimes& times) const {
    if (!open_) return FsResult::Failure(ERROR_INVALID_HANDLE);
    if (InjectedAt(FsCall::GetTimes, nativePath_)) return win32::LastError();
    ScopedHandle file(OpenForTimes(nativePath_, FILE_READ_ATTRIBUTES, kOpenFolderFlag));
    if (!file.valid()) return win32::LastError();
    FILETIME creation, lastAccess, lastWrite;
    if (!GetFileTime(file.get(), &creation, &lastAccess, &lastWrite)) return win32::LastError();
    times.creation = FromFiletime(creation);
    times.lastAccess = FromFiletime(lastAccess);
    times.lastWrite = FromFiletime(lastWrite);
    return FsResult::Success();
}

FsResult FileTimesHandle::Set(const FileTimeChange& change) {
    if (!open_ || access_ != TimesAccess::ReadWrite) return FsResult::Failure(ERROR_INVALID_HANDLE);
    if (InjectedAt(FsCall::SetTimes, nativePath_)) return win32::LastError();
    if (!change.creation && !change.lastAccess && !change.lastWrite) return FsResult::Success();
    ScopedHandle file(
        OpenForTimes(nativePath_, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kOpenFolderFlag));
    if (!file.valid()) return win32::LastError();
    if (!SetGivenTimes(file.get(), change)) {
        return win32::LastError();
    }
    return FsResult::Success();
}

// The root is held open, told by the identity the walk found, and named by its final
// path; an object below it must lie there, whatever junction was put on its way since.
FileTimesWriter::FileTimesWriter(const std::u16string& root, VolumeChecks* shared,
                                 const std::optional<FileIdentity>& walked)
    : rootPath_(root), checks_(shared != nullptr ? shared : &ownChecks_) {
    if (rootPath_.empty()) return;
    HANDLE handle = CreateFileW(ApiPath(rootPath_).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        rootMoved_ = walked.has_value();
        return;
    }
    rootHandle_ = reinterpret_cast<std::intptr_t>(handle);
    rootFinal_ = win32::FinalPath(handle).value_or(std::u16string());
    BY_HANDLE_FILE_INFORMATION info;
    if (walked &&
        (!GetFileInformationByHandle(handle, &info) ||
         info.dwVolumeSerialNumber != walked->device ||
         ((std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow) != walked->file)) {
        rootMoved_ = true;
    }
}

FileTimesWriter::~FileTimesWriter() {
    if (rootHandle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(rootHandle_));
}

namespace {

// Compares what GetFileTime reports after SetFileTime with the times given; a volume
// that made something else of them (FAT keeps 1980 to 2107 only) gets the old ones back.
TimesSetOutcome ReadBack(HANDLE file, const FileTimeChange& change, const FILETIME old[3]) {
    TimesSetOutcome outcome;
    FILETIME creation, lastAccess, lastWrite;
    if (!GetFileTime(file, &creation, &lastAccess, &lastWrite)) return outcome;
    outcome.readBack = TimesReadBack::Stored;
    if (change.lastWrite && !TimeStoredAsGiven(*change.lastWrite, FromFiletime(lastWrite))) {
        outcome.storedAs = FromFiletime(lastWrite);
    } else if (change.creation && !TimeStoredAsGiven(*change.creation, FromFiletime(creation))) {
        outcome.storedAs = FromFiletime(creation);
    } else {
        return outcome;
    }
    outcome.readBack = TimesReadBack::NotStored;
    outcome.restored = SetFileTime(file, &old[0], &old[1], &old[2]) != FALSE;
    return outcome;
}

}  // namespace

// Windows has no handle-relative way to set times; each object is opened by its path and
// then checked to be where the walk found it.
TimesSetOutcome FileTimesWriter::Set(const std::u16string& path, std::uint32_t openFlags,
                                     const FileTimeChange& change) {
    FileTimesHandle handle;
    if (FsResult opened = handle.Open(path, TimesAccess::ReadWrite, openFlags); !opened) {
        return {opened};
    }
    const std::string seam = win32::SeamPath(path);
    if (InjectedAt(FsCall::SetTimes, seam)) return {win32::LastError()};
    if (!change.creation && !change.lastAccess && !change.lastWrite) return {FsResult::Success()};
    const bool underRoot = !rootPath_.empty() && path.size() > rootPath_.size() &&
                           std::u16string_view(path).starts_with(rootPath_);
    // The chosen folder leads elsewhere now: nothing below it is what the walk found.
    if (underRoot && rootMoved_) return {FsResult::Failure(ERROR_CANT_ACCESS_FILE)};
    ScopedHandle file(
        OpenForTimes(seam, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kOpenFolderFlag));
    if (!file.valid()) return {win32::LastError()};
    if (underRoot && !rootFinal_.empty() &&
        !win32::LeadsTo(file.get(),
                        win32::FinalPathBelow(
                            rootFinal_, std::u16string_view(path).substr(rootPath_.size())))) {
        return {FsResult::Failure(ERROR_CANT_ACCESS_FILE)};
    }

    // A batch names folders with a trailing separator: such an object may be a mount
    // point. A file lies on the volume of its folder, asked once per folder.
    std::string_view object(seam);
    const bool isFolder = !object.empty() && (object.back() == '\\' || object.back() == '/');
    while (object.size() > 1 && (object.back() == '\\' || object.back() == '/')) {
        object.remove_suffix(1);
    }
    const std::string_view folder = object.substr(0, object.find_last_of("\\/") + 1);
    std::optional<std::uint64_t> volume;
    if (!isFolder && folderVolume_ && folder == folder_) {
        volume = folderVolume_;
    } else {
        BY_HANDLE_FILE_INFORMATION info;
        if (GetFileInformationByHandle(file.get(), &info)) volume = info.dwVolumeSerialNumber;
        if (!isFolder) {
            folder_.assign(folder);
            folderVolume_ = volume;
        }
    }
    const VolumeChecks::Turn turn = volume ? checks_->Claim(*volume) : VolumeChecks::Turn::Checked;
    if (turn == VolumeChecks::Turn::Refused) return {FsResult::Failure(kLeftAlone)};
    const bool check = turn == VolumeChecks::Turn::Check;
    FILETIME old[3];
    const bool haveOld = check && GetFileTime(file.get(), &old[0], &old[1], &old[2]);

    if (!SetGivenTimes(file.get(), change)) {
        if (check) checks_->Finish(*volume, VolumeChecks::Verdict::Unknown);
        return {win32::LastError()};
    }
    if (!haveOld) {
        if (check) checks_->Finish(*volume, VolumeChecks::Verdict::Unknown);
        return {FsResult::Success()};
    }
    TimesSetOutcome outcome = ReadBack(file.get(), change, old);
    checks_->Finish(*volume, outcome.readBack == TimesReadBack::NotStored
                                 ? VolumeChecks::Verdict::NotStored
                                 : VolumeChecks::Verdict::Stored);
    return outcome;
}

std::optional<FileTime> LocalToFileTime(const LocalDateTime& local) {
    if (!IsValidCalendarTime(local)) return std::nullopt;
    SYSTEMTIME localTime{};
    localTime.wYear = static_cast<WORD>(local.year);
    localTime.wMonth = static_cast<WORD>(local.month);
    localTime.wDay = static_cast<WORD>(local.day);
    localTime.wHour = static_cast<WORD>(local.hour);
    localTime.wMinute = static_cast<WORD>(local.minute);
    localTime.wSecond = static_cast<WORD>(local.second);
    // Unlike LocalFileTimeToFileTime, this applies the zone's rules for that date, so a
    // summer date picked in winter keeps its digits.
    const ZoneRules rules(local.year);
    SYSTEMTIME utc;
    FILETIME fileTime;
    if (!TzSpecificLocalTimeToSystemTime(rules.get(), &localTime, &utc) ||
        !SystemTimeToFileTime(&utc, &fileTime)) {
        return std::nullopt;
    }
    return FromFiletime(fileTime);
}

std::optional<LocalDateTime> FileTimeToLocal(FileTime time) {
    if (time.ticks < 0) return std::nullopt;
    const FILETIME fileTime = ToFiletime(time);
    SYSTEMTIME utc, local;
    if (!FileTimeToSystemTime(&fileTime, &utc) ||
        !SystemTimeToTzSpecificLocalTime(ZoneRules(utc.wYear).get(), &utc, &local)) {
        return std::nullopt;
    }
    // The rules are those of the local year, which around New Year is not the UTC year.
    if (local.wYear != utc.wYear &&
        !SystemTimeToTzSpecificLocalTime(ZoneRules(local.wYear).get(), &utc, &local)) {
        return std::nullopt;
    }
    return LocalDateTime{local.wYear, local.wMonth,  local.wDay,
                         local.wHour, local.wMinute, local.wSecond};
}

FsResult ReadIdentityAndTimes(const std::u16string& path, std::uint32_t openFlags,
                              FileIdentity& identity, FileTimes& times) {
    if (FsResult got = GetFileIdentity(path, identity); !got) return got;
    return ReadFileTimes(path, openFlags, times);
}

namespace {

// The path as the batch names it: a folder with its trailing separator.
std::u16string BatchPath(NativeView path, bool isFolder) {
    std::u16string whole(path);
    if (isFolder && (whole.empty() || whole.back() != u'\\')) whole += u'\\';
    return whole;
}

}  // namespace

TimesSetOutcome FileTimesWriter::Set(NativeView path, bool isFolder, std::uint32_t openFlags,
                                     const FileTimeChange& change) {
    return Set(BatchPath(path, isFolder), openFlags, change);
}

IdentityTimesReader::~IdentityTimesReader() = default;

FsResult IdentityTimesReader::Read(NativeView path, bool isFolder, std::uint32_t openFlags,
                                   FileIdentity& identity, FileTimes& times) {
    return ReadIdentityAndTimes(BatchPath(path, isFolder), openFlags, identity, times);
}

}  // namespace rivenor::platform
