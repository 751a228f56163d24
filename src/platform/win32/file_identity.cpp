#include "platform/file_identity.h"

#include <vector>

#include "common/strings.h"
#include "platform/win32/win32_api.h"

namespace rivenor::platform {

namespace {

// Attribute access only, so that files open to others still answer. `flags` adds
// FILE_FLAG_OPEN_REPARSE_POINT where a link is to be looked at itself.
FsResult IdentityOf(const std::u16string& path, DWORD flags, FileIdentity& identity,
                    BY_HANDLE_FILE_INFORMATION& info) {
    win32::ScopedHandle entry(CreateFileW(win32::ApiPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr));
    if (!entry.valid()) return win32::LastError();
    if (!GetFileInformationByHandle(entry.get(), &info)) return win32::LastError();
    identity.device = info.dwVolumeSerialNumber;
    identity.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    identity.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    identity.modified = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
        info.ftLastWriteTime.dwLowDateTime);
    return FsResult::Success();
}

}  // namespace

FsResult GetFileIdentity(const std::u16string& path, FileIdentity& identity) {
    // The entry itself: a link is not followed; a folder opens through backup semantics.
    BY_HANDLE_FILE_INFORMATION info;
    return IdentityOf(path, FILE_FLAG_OPEN_REPARSE_POINT, identity, info);
}

bool LastWriteSettled(std::int64_t modified) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const auto ticks = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
    return ticks - modified > 3 * std::int64_t{10000000};  // 100 ns ticks
}

FsResult GetFolderIdentity(const std::u16string& folder, FolderIdentity& identity) {
    // Without FILE_FLAG_OPEN_REPARSE_POINT a junction or folder link leads to its target.
    BY_HANDLE_FILE_INFORMATION info;
    FileIdentity entry;
    if (const FsResult result = IdentityOf(folder, 0, entry, info); !result.ok()) return result;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return FsResult::Failure(ERROR_DIRECTORY);
    }
    // NTFS hands a file number on with a new sequence number in its top bits, so the
    // number alone tells a later folder apart. The creation time is left out: Wine, which
    // keeps none, reports one that moves with every change in the folder.
    identity.device = entry.device;
    identity.file = entry.file;
    identity.created = 0;
    return FsResult::Success();
}

std::u16string FolderNameKey(std::u16string_view name) {
    std::u16string key;
    FolderNameKey(name, key);
    return key;
}

namespace {

// NTFS compares names unit by unit through an uppercase table, as CompareStringOrdinal
// with bIgnoreCase does; the invariant uppercase of each 16-bit unit is that table, read
// once. A key is then turned to lower case where the common folding does so without
// joining what the table keeps apart, so that keys match those of earlier versions, which
// named each folder's journal after them.
class NameKeyTable {
public:
    NameKeyTable() : key_(0x10000) {
        std::vector<char16_t> upper(0x10000);
        for (std::size_t i = 0; i < upper.size(); ++i) {
            const wchar_t unit = static_cast<wchar_t>(i);
            wchar_t mapped = unit;
            const bool surrogate = i >= 0xD800 && i <= 0xDFFF;
            if (surrogate || LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, &unit, 1,
                                           &mapped, 1, nullptr, nullptr, 0) != 1) {
                mapped = unit;
            }
            upper[i] = static_cast<char16_t>(mapped);
        }
        for (std::size_t i = 0; i < key_.size(); ++i) {
            const char16_t lower = FoldCase(upper[i]);
            key_[i] = upper[lower] == upper[i] ? lower : upper[i];
        }
    }
    char16_t operator[](char16_t c) const { return key_[c]; }

private:
    std::vector<char16_t> key_;
};

}  // namespace

std::u16string_view FolderNameKey(std::u16string_view name, std::u16string& scratch) {
    static const NameKeyTable keys;
    scratch.assign(name);
    for (char16_t& c : scratch) c = keys[c];
    return scratch;
}

// NTFS and FAT compare names ignoring case, and so does every share Windows maps.
bool FolderFoldsCase(const std::u16string&, const std::vector<std::u16string>&) { return true; }

std::u16string_view FolderNameKey(std::u16string_view name, std::u16string& scratch, bool) {
    return FolderNameKey(name, scratch);
}

}  // namespace rivenor::platform
