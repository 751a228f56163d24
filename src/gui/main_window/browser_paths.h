#pragma once
// Path pieces the browser needs, with the platform's separator: the root of a path, its
// folders from the root down, and the last component.

#include <string>
#include <string_view>
#include <vector>

namespace rivenor {

// Length of the root part of `path` ("/" on POSIX, "C:\" on Windows); 0 for none.
std::size_t PathRootLength(std::u16string_view path);
bool IsRootPath(std::u16string_view path);

// Drops trailing separators, except the one of a root.
std::u16string TrimFolderPath(std::u16string_view path);

// The folder part of a path without its last component; a root keeps its separator
// (C:\a.txt gives C:\, /a.txt gives /). Empty when there is nothing to remove.
std::u16string RemoveFileSpec(std::u16string_view path);

// The text after the last separator.
std::u16string PathLeaf(std::u16string_view path);

// `folder` with one separator at its end, as a run takes a folder; an empty folder gives
// the separator alone.
std::u16string WithTrailingSeparator(std::u16string folder);

// `folder` joined with `name` by one separator.
std::u16string ChildPath(std::u16string_view folder, std::u16string_view name);

// The root, each folder below it down to `folder`, and `folder` itself.
std::vector<std::u16string> FolderChain(std::u16string_view folder);

// Whether `path` is `folder` or lies inside it (whole components only).
bool PathIsInside(std::u16string_view path, std::u16string_view folder);

}  // namespace rivenor
