#pragma once
// File system operations the jobs need. Paths are full paths in UTF-16; on POSIX they
// map to bytes losslessly (see common/strings.h), so every existing name can be reached.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs_result.h"

namespace rivenor::platform {

// The path separator of the platform, and the same as a string.
char16_t PathSeparator();
std::u16string_view PathSeparatorString();

// `path` ending with the separator, as folders are joined with names. An empty path
// becomes the separator alone.
inline std::u16string WithTrailingSeparator(std::u16string path) {
    if (path.empty() || path.back() != PathSeparator()) path += PathSeparator();
    return path;
}

// Attribute bits of a listed entry, with the values of the Windows attribute word.
inline constexpr std::uint32_t kAttributeReadOnly = 0x01;
inline constexpr std::uint32_t kAttributeHidden = 0x02;
inline constexpr std::uint32_t kAttributeSystem = 0x04;
inline constexpr std::uint32_t kAttributeDirectory = 0x10;
inline constexpr std::uint32_t kAttributeArchive = 0x20;
inline constexpr std::uint32_t kAttributeNormal = 0x80;
// A link: a symbolic link on POSIX; on Windows a reparse point that names another entry
// (junction, symbolic link, mount point). Reparse points that hold their own data, such
// as cloud placeholders, are listed without it. A link to a folder also carries
// kAttributeDirectory; walks list it but never descend into it.
inline constexpr std::uint32_t kAttributeReparsePoint = 0x400;

// Names (no folder) of the normal files of `folder` (neither folders, hidden nor system)
// that match `pattern`: "*.*" or "*" for every name, "*." + extension for names that end
// with "." and that extension, ignoring case. Fails when the folder cannot be read.
FsResult ListNormalFiles(const std::u16string& folder, std::u16string_view pattern,
                         std::vector<std::u16string>& names);

// Whether a folder that is now a symbolic link (a junction on Windows) is listed. The
// folder a user chose may well be one; a subfolder met in a walk was listed as a real
// folder, and a link put in its place since then must not lead the walk out of the tree.
enum class LinkedFolder { Follow, Refuse };

// Calls `onEntry` for every entry of `folder` except "." and "..", in the file system's
// order, with its name and attribute bits. Fails when the folder cannot be opened.
using EntryCallback = std::function<void(std::u16string_view name, std::uint32_t attributes)>;
FsResult EnumerateFolder(const std::u16string& folder, const EntryCallback& onEntry,
                         LinkedFolder linked = LinkedFolder::Follow);
// The same with each entry's file number as the listing gives it (d_ino on POSIX), so that
// a caller needs no look at each file for it; 0 where the listing gives none (Windows).
using NumberedEntryCallback =
    std::function<void(std::u16string_view name, std::uint32_t attributes, std::uint64_t file)>;
FsResult EnumerateFolderNumbered(const std::u16string& folder,
                                 const NumberedEntryCallback& onEntry);

// Renames a file inside one folder. Never replaces an existing file or folder: when the
// new name is taken the call fails and both names stay as they were.
FsResult RenameNoReplace(const std::u16string& from, const std::u16string& to);

// Whether `name` can be given to a new entry in a folder: not empty, "." or "..", and
// without a separator or NUL; on Windows also none of the names and characters Windows
// cannot hold (reserved device names, a trailing dot or blank, controls, <>:"/\|?*).
bool NameIsValidHere(std::u16string_view name);

// Whether giving an entry `newName` in place of `oldName` hides it: on POSIX a name that
// begins with a dot is hidden, so a new leading dot hides the file; on Windows hidden is
// an attribute, which no rename changes.
bool RenameHides(std::u16string_view oldName, std::u16string_view newName);

// The longest name an entry of `folder` can have, as NameLength counts it. When the
// volume does not say, the common limit of 255.
std::size_t MaxNameLength(const std::u16string& folder);
// The length of `name` as the file system counts it: bytes of its encoding on POSIX,
// UTF-16 units on Windows.
std::size_t NameLength(std::u16string_view name);

// True only for an existing file that is neither a folder, hidden nor system.
bool NormalFileExists(const std::u16string& path);
bool PathExists(const std::u16string& path);
bool IsFolder(const std::u16string& path);

FsResult DeleteFile(const std::u16string& path);

// What a dry run asks before it promises anything, touching nothing: whether the existing
// file `path` could be deleted now (through the fault seam as Unlink), and whether a new
// file could be created at `path` (as CreateFile). Access rights, read-only volumes and
// files or folders that refuse changes are asked of the system; a race is not foreseen.
FsResult ProbeDelete(const std::u16string& path);
FsResult ProbeCreate(const std::u16string& path);
// Whether entries of `folder` can be renamed, created or deleted at all, as the same
// questions find it. No fault is injected here: a refused rename is the run's to find.
FsResult ProbeFolderChanges(const std::u16string& folder);

// Reads a whole file into `bytes`.
FsResult ReadWholeFile(const std::u16string& path, std::string& bytes);

// Writes `bytes` to `path` so that the file is never seen half-written: the bytes go to a
// new temporary file in the same folder, are flushed to disk, and the temporary file is
// then moved over `path` in one step. On failure `path` is unchanged and no temporary
// file is left.
FsResult ReplaceFileContents(const std::u16string& path, std::string_view bytes);
// The same with the bytes given in parts, written one after the other. A large text may
// be copied into the file on up to `threads` threads at once.
FsResult ReplaceFileContents(const std::u16string& path, std::span<const std::string_view> parts,
                             unsigned threads = 1);
// The same with the text made only where it is written, piece by piece: `make(i, to)`
// puts the `sizes[i]` bytes of piece i at `to`. Pieces may be made on up to `threads`
// threads at once, each piece once, in any order.
using PieceMaker = std::function<void(std::size_t piece, char* to)>;
FsResult ReplaceFileContents(const std::u16string& path, std::span<const std::size_t> sizes,
                             const PieceMaker& make, unsigned threads = 1);
// The same for a file that did not exist: it is only ever created. When `path` exists
// by the time the text is whole (made by someone else meanwhile), it is left as it is,
// the temporary file is removed and the result is Failure(kFileAlreadyExists).
inline constexpr int kFileAlreadyExists = -3;
FsResult CreateFileContents(const std::u16string& path, std::span<const std::size_t> sizes,
                            const PieceMaker& make, unsigned threads = 1);

// A text file written line by line in the system code page with CR LF line ends.
// Creating it empties a file of that name. Each write reports its own outcome.
class TextFileWriter {
public:
    TextFileWriter() = default;
    ~TextFileWriter();
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;

    // Truncate empties a file of that name; New fails when the name is taken, so a file
    // that appeared since the caller checked is never emptied.
    enum class Mode { Truncate, New };
    FsResult Create(const std::u16string& path, Mode mode = Mode::Truncate);
    FsResult WriteLine(std::u16string_view line);
    FsResult Close();
    bool IsOpen() const { return handle_ != kClosed; }

private:
    static constexpr std::intptr_t kClosed = -1;
    std::intptr_t handle_ = kClosed;
    std::string nativePath_;  // for the fault seam
};

}  // namespace rivenor::platform
