// Win32 file system operations with the wide-character API. Listings enumerate every
// name and filter here, against the long name only: the system's own wildcards also
// match the 8.3 short names, so "*.htm" would find "x.html". Renames go through
// MoveFileExW without MOVEFILE_REPLACE_EXISTING, which refuses a taken name in the same
// step as the rename.

#include "platform/file_system.h"

#include <atomic>
#include <functional>
#include <optional>

#include "common/code_page.h"
#include "platform/temporary_names.h"
#include "platform/win32/win32_api.h"

namespace rivenor::platform {

using win32::ApiPath;
using win32::Injected;
using win32::LastError;
using win32::ScopedHandle;

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool EndsWithSeparator(std::u16string_view path) {
    return !path.empty() && (path.back() == u'\\' || path.back() == u'/');
}

bool IsDotOrDotDot(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// "*" and "*.*" match every name; "*.ext" matches names ending with "." + ext, ignoring
// case. Anything else is matched literally, ignoring case. The same rules as on POSIX.
bool MatchesPattern(std::u16string_view name, std::u16string_view pattern) {
    if (pattern == u"*" || pattern == u"*.*") return true;
    if (pattern.size() >= 2 && pattern.substr(0, 2) == u"*.") {
        return name.size() > pattern.size() - 1 && EndsWithIgnoringCase(name, pattern.substr(1));
    }
    return EqualsIgnoringCase(name, pattern);
}

std::u16string_view Folder(std::u16string_view path) {
    const std::size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string_view::npos ? std::u16string_view() : path.substr(0, slash + 1);
}

std::u16string_view BaseName(std::u16string_view path) { return path.substr(Folder(path).size()); }

DWORD Attributes(const std::u16string& path) { return GetFileAttributesW(ApiPath(path).c_str()); }

// The attributes of `folder` as its parent's listing gives them (see ListedAttributes):
// only the find data carries the reparse tag.
DWORD ListedAttributesOf(std::u16string folder) {
    while (EndsWithSeparator(folder)) folder.pop_back();
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(ApiPath(folder).c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return Attributes(folder);  // a drive root, say
    FindClose(search);
    return win32::ListedAttributes(found.dwFileAttributes, found.dwReserved0);
}

FsResult WriteAll(HANDLE file, std::string_view bytes, const std::string& seamPath) {
    while (!bytes.empty()) {
        if (win32::InjectedAt(FsCall::Write, seamPath)) return LastError();
        const DWORD chunk =
            static_cast<DWORD>(bytes.size() > (1u << 30) ? (1u << 30) : bytes.size());
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) return LastError();
        bytes.remove_prefix(written);
    }
    return FsResult::Success();
}

// The longest name of one path component, in characters.
constexpr std::size_t kNameLimit = 255;

// A fresh, hidden file beside `path`, so that listings pass over it while it is written.
// It is opened without sharing: while it is open nobody can delete it, which is what
// keeps it from the clean-up of another process.
HANDLE CreateTemporaryBeside(const std::u16string& path, std::u16string& temporary) {
    static std::atomic<unsigned> counter{0};
    const std::u16string stem =
        std::u16string(Folder(path)) +
        TemporaryNamePrefix<char16_t>(BaseName(path), GetCurrentProcessId(), kNameLimit);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const unsigned long long seed =
            GetTickCount64() * 31 + GetCurrentProcessId() * 7919ull + counter.fetch_add(1);
        temporary = stem;
        for (std::size_t i = 0; i < kTemporaryUniqueLength; ++i) {
            temporary += u"0123456789abcdefghijklmnopqrstuvwxyz"[(seed >> (i * 5)) % 36];
        }
        if (Injected(FsCall::CreateFile, temporary)) return INVALID_HANDLE_VALUE;
        HANDLE file = CreateFileW(ApiPath(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

// Whether the process may still be writing: only a process id that names no process, or
// one that has ended, says it is gone.
bool ProcessRuns(std::uint64_t process) {
    if (process > 0xFFFFFFFFull) return true;
    ScopedHandle handle(
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process)));
    if (!handle.valid()) return GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    return !GetExitCodeProcess(handle.get(), &code) || code == STILL_ACTIVE;
}

// Removes the temporaries of `path` that writes killed midway left: named for it by a
// process that is gone. A temporary still open cannot be deleted (it is not shared), and
// a failure only leaves the file for the next write.
void RemoveLeftTemporaries(const std::u16string& path) {
    const std::u16string folder(Folder(path));
    const std::u16string_view name = BaseName(path);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(ApiPath(folder + u"*").c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        const std::u16string entry(reinterpret_cast<const char16_t*>(found.cFileName));
        const std::optional<std::uint64_t> owner =
            TemporaryOwner<char16_t>(entry, name, kNameLimit);
        if (!owner || ProcessRuns(*owner)) continue;
        const std::u16string left = folder + entry;
        if (!Injected(FsCall::Unlink, left)) DeleteFileW(ApiPath(left).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// The attributes the finished file should carry: those of the file it replaces (a hidden
// settings file stays hidden), else a plain new file's. Read-only is left out: the move
// onto a read-only file fails anyway, and the temporary must stay deletable.
DWORD FinalAttributes(const std::u16string& path) {
    const DWORD old = Attributes(path);
    if (old == INVALID_FILE_ATTRIBUTES || (old & FILE_ATTRIBUTE_DIRECTORY))
        return FILE_ATTRIBUTE_ARCHIVE;
    const DWORD kept = old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                              FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    return kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL;
}

bool SetAttributesByHandle(HANDLE file, DWORD attributes) {
    FILE_BASIC_INFO info{};
    info.FileAttributes = attributes;  // zero times leave the times alone
    return SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info) != FALSE;
}

// "CON", "nul.txt", "COM1.tar.gz": the part before the first dot (blanks after it
// dropped, as the plain path rules do) names a device in every folder.
bool IsReservedDeviceName(std::u16string_view name) {
    std::u16string_view stem = name.substr(0, name.find(u'.'));
    while (!stem.empty() && stem.back() == u' ') stem.remove_suffix(1);
    for (const std::u16string_view device :
         {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"}) {
        if (EqualsIgnoringCase(stem, device)) return true;
    }
    if (stem.size() != 4) return false;
    const std::u16string_view family = stem.substr(0, 3);
    if (!EqualsIgnoringCase(family, u"COM") && !EqualsIgnoringCase(family, u"LPT")) return false;
    const char16_t digit = stem[3];
    // The superscript digits count as well.
    return (digit >= u'1' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' ||
           digit == u'\u00B3';
}

}  // namespace

namespace win32 {

std::uint32_t ListedAttributes(std::uint32_t attributes, std::uint32_t reparseTag) {
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return attributes;
    if (IsReparseTagNameSurrogate(reparseTag)) return attributes;
    return attributes & ~static_cast<std::uint32_t>(FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace win32

char16_t PathSeparator() { return u'\\'; }
std::u16string_view PathSeparatorString() { return u"\\"; }

bool RenameHides(std::u16string_view, std::u16string_view) { return false; }

bool NameIsValidHere(std::u16string_view name) {
    if (name.empty() || name == u"." || name == u"..") return false;
    // The plain path rules strip these, so the entry would get another name than planned.
    if (name.back() == u'.' || name.back() == u' ') return false;
    for (const char16_t c : name) {
        if (c < 0x20 || std::u16string_view(u"<>:\"/\\|?*").find(c) != std::u16string_view::npos)
            return false;
    }
    return !IsReservedDeviceName(name);
}

FsResult EnumerateFolder(const std::u16string& folder, const EntryCallback& onEntry,
                         LinkedFolder linked) {
    std::u16string pattern = folder;
    if (!EndsWithSeparator(pattern)) pattern += u'\\';
    pattern += u'*';
    if (Injected(FsCall::OpenDir, folder)) return LastError();
    // The search below would go through a junction; a folder that has become one since it
    // was listed is refused here.
    if (linked == LinkedFolder::Refuse) {
        const DWORD attributes = ListedAttributesOf(folder);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            return FsResult::Failure(ERROR_CANT_ACCESS_FILE);
        }
    }
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(ApiPath(pattern).c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        // Only a drive root can hold no entry at all ("." and ".." are missing there).
        return GetLastError() == ERROR_FILE_NOT_FOUND ? FsResult::Success() : LastError();
    }
    do {
        if (!IsDotOrDotDot(found.cFileName)) {
            onEntry(win32::FromWide(found.cFileName),
                    win32::ListedAttributes(found.dwFileAttributes, found.dwReserved0));
        }
    } while (FindNextFileW(search, &found));
    const DWORD error = GetLastError();
    FindClose(search);
    return error == ERROR_NO_MORE_FILES ? FsResult::Success()
                                        : FsResult::Failure(static_cast<int>(error));
}

FsResult ListNormalFiles(const std::u16string& folder, std::u16string_view pattern,
                         std::vector<std::u16string>& names) {
    return EnumerateFolder(folder, [&](std::u16string_view name, std::uint32_t attributes) {
        constexpr std::uint32_t excluded =
            kAttributeHidden | kAttributeSystem | kAttributeDirectory;
        if ((attributes & excluded) == 0 && MatchesPattern(name, pattern)) {
            names.emplace_back(name);
        }
    });
}

FsResult RenameNoReplace(const std::u16string& from, const std::u16string& to) {
    if (Injected(FsCall::Rename, from)) return LastError();
    // Without MOVEFILE_REPLACE_EXISTING a taken name fails the call; a new name that
    // differs only in case from the old one is the same file and is renamed.
    if (!MoveFileExW(ApiPath(from).c_str(), ApiPath(to).c_str(), 0)) return LastError();
    return FsResult::Success();
}

std::size_t MaxNameLength(const std::u16string& folder) {
    constexpr std::size_t kCommonLimit = 255;
    const std::wstring path = ApiPath(folder);
    std::wstring root(path.size() + 2, L'\0');
    if (!GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size()))) {
        return kCommonLimit;
    }
    DWORD longestComponent = 0;
    if (!GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, &longestComponent, nullptr,
                               nullptr, 0) ||
        longestComponent == 0) {
        return kCommonLimit;
    }
    return longestComponent;
}

std::size_t NameLength(std::u16string_view name) { return name.size(); }

bool NormalFileExists(const std::u16string& path) {
    const DWORD attributes = Attributes(path);
    constexpr DWORD excluded =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & excluded) == 0;
}

bool PathExists(const std::u16string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const std::u16string& path) {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

FsResult DeleteFile(const std::u16string& path) {
    if (Injected(FsCall::Unlink, path)) return LastError();
    return DeleteFileW(ApiPath(path).c_str()) ? FsResult::Success() : LastError();
}

namespace {

std::u16string ParentFolder(const std::u16string& path) {
    const std::size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? u".\\" : path.substr(0, slash + 1);
}

// Opens `path` for `access` and closes it again: the system checks the rights, the
// sharing and the volume as it would for the change itself.
FsResult OpenOnly(const std::u16string& path, DWORD access) {
    ScopedHandle handle(
        CreateFileW(ApiPath(path).c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return handle.valid() ? FsResult::Success() : LastError();
}

}  // namespace

FsResult ProbeFolderChanges(const std::u16string& folder) {
    std::u16string path = folder;
    // "C:\\" stays as it is; any other folder is opened by its name.
    if (path.size() > 3 && (path.back() == u'\\' || path.back() == u'/')) path.pop_back();
    return OpenOnly(path, FILE_ADD_FILE);
}

FsResult ProbeDelete(const std::u16string& path) {
    if (Injected(FsCall::Unlink, path)) return LastError();
    // DeleteFileW refuses a read-only file, whatever the rights say.
    const DWORD attributes = GetFileAttributesW(ApiPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return FsResult::Failure(ERROR_ACCESS_DENIED);
    return OpenOnly(path, DELETE);
}

FsResult ProbeCreate(const std::u16string& path) {
    if (Injected(FsCall::CreateFile, path)) return LastError();
    return ProbeFolderChanges(ParentFolder(path));
}

FsResult ReadWholeFile(const std::u16string& path, std::string& bytes) {
    if (Injected(FsCall::OpenRead, path)) return LastError();
    ScopedHandle file(CreateFileW(ApiPath(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return LastError();
    bytes.clear();
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) return LastError();
        if (got == 0) return FsResult::Success();
        bytes.append(buffer, got);
    }
}

namespace {

// Writes a new file beside `path` through `write` and moves it over `path` once it is
// whole (only to a free name unless `replace`); on failure `path` is unchanged and the
// new file is gone.
FsResult ReplaceWith(const std::u16string& path,
                     const std::function<FsResult(HANDLE file, const std::string& seamPath)>& write,
                     bool replace = true) {
    // As for TextFileWriter: no file named "NUL" or "list." is made in the \\?\ form.
    if (!NameIsValidHere(BaseName(path))) return FsResult::Failure(ERROR_INVALID_NAME);
    const DWORD attributes = FinalAttributes(path);
    // What killed writes of this file left goes first: it may be as large as the new
    // file, on a disk that has no room for both.
    RemoveLeftTemporaries(path);
    std::u16string temporary;
    ScopedHandle file(CreateTemporaryBeside(path, temporary));
    if (!file.valid()) return LastError();

    FsResult result = write(file.get(), win32::SeamPath(temporary));
    if (result && (Injected(FsCall::Sync, temporary) || !FlushFileBuffers(file.get()))) {
        result = LastError();
    }
    // Visible (or as the old file was) before it takes the real name, so the real name
    // is never seen hidden.
    if (result && !SetAttributesByHandle(file.get(), attributes)) result = LastError();
    file.reset();
    const DWORD move = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (result && (Injected(FsCall::Replace, path) ||
                   !MoveFileExW(ApiPath(temporary).c_str(), ApiPath(path).c_str(), move))) {
        result = LastError();
        if (!replace &&
            (result.error == ERROR_ALREADY_EXISTS || result.error == ERROR_FILE_EXISTS)) {
            result = FsResult::Failure(kFileAlreadyExists);
        }
    }
    if (!result) DeleteFileW(ApiPath(temporary).c_str());
    return result;
}

// The pieces written to a temporary file, then moved to `path` (over it if `replace`).
FsResult WritePieces(const std::u16string& path, std::span<const std::size_t> sizes,
                     const PieceMaker& make, bool replace, unsigned) {
    return ReplaceWith(
        path,
        [&](HANDLE file, const std::string& seamPath) {
            // The pieces are made into one buffer of bounded size, written each time it fills.
            constexpr std::size_t kBufferBytes = std::size_t{1} << 20;
            std::string buffer;
            for (std::size_t i = 0; i < sizes.size(); ++i) {
                if (!buffer.empty() && buffer.size() + sizes[i] > kBufferBytes) {
                    if (const FsResult written = WriteAll(file, buffer, seamPath); !written) {
                        return written;
                    }
                    buffer.clear();
                }
                const std::size_t at = buffer.size();
                buffer.resize(at + sizes[i]);
                if (sizes[i] != 0) make(i, buffer.data() + at);
            }
            return WriteAll(file, buffer, seamPath);
        },
        replace);
}

}  // namespace

FsResult ReplaceFileContents(const std::u16string& path, std::span<const std::size_t> sizes,
                             const PieceMaker& make, unsigned threads) {
    return WritePieces(path, sizes, make, true, threads);
}

FsResult CreateFileContents(const std::u16string& path, std::span<const std::size_t> sizes,
                            const PieceMaker& make, unsigned threads) {
    return WritePieces(path, sizes, make, false, threads);
}

TextFileWriter::~TextFileWriter() { Close(); }

FsResult TextFileWriter::Create(const std::u16string& path, Mode mode) {
    Close();
    nativePath_ = win32::SeamPath(path);
    if (Injected(FsCall::CreateFile, path)) return LastError();
    // The \\?\ form would make a file of a device name ("NUL") instead of opening the
    // device, and one of a name ending in a dot or a blank that Windows tools cannot reach.
    if (!NameIsValidHere(BaseName(path))) return FsResult::Failure(ERROR_INVALID_NAME);
    // A regular file in place only: a symbolic link is not followed (it could lead out of
    // the folder the user chose), and a device name ("CON", "NUL") or a pipe is refused.
    // The file is emptied only once it is known to be one.
    ScopedHandle file(CreateFileW(ApiPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  mode == Mode::New ? CREATE_NEW : OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) return LastError();
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file.get()) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
        return FsResult::Failure(ERROR_INVALID_PARAMETER);
    }
    if (!SetEndOfFile(file.get())) return LastError();
    handle_ = reinterpret_cast<std::intptr_t>(file.release());
    return FsResult::Success();
}

FsResult TextFileWriter::WriteLine(std::u16string_view line) {
    if (!IsOpen()) return FsResult::Failure(ERROR_INVALID_HANDLE);
    std::string bytes = ToSystemCodePage(line);
    bytes += "\r\n";
    return WriteAll(reinterpret_cast<HANDLE>(handle_), bytes, nativePath_);
}

FsResult TextFileWriter::Close() {
    if (!IsOpen()) return FsResult::Success();
    HANDLE file = reinterpret_cast<HANDLE>(handle_);
    handle_ = kClosed;
    return CloseHandle(file) ? FsResult::Success() : LastError();
}

// FindFirstFileExW gives no file index: callers read it per file where they need it.
FsResult EnumerateFolderNumbered(const std::u16string& folder,
                                 const NumberedEntryCallback& onEntry) {
    return EnumerateFolder(folder, [&](std::u16string_view name, std::uint32_t attributes) {
        onEntry(name, attributes, 0);
    });
}

}  // namespace rivenor::platform
