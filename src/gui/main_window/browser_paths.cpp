/*
 * Splits, trims and joins paths as text, without looking at the disk. PathRootLength is the base:
 * the trimming, parent, chain and containment functions use it so that they never cut into a root
 * such as / or C:\. Most of them trim trailing separators first, so /a/ and /a give the same
 * result.
 */
#include "gui/main_window/browser_paths.h"

#include "common/strings.h"

#include <algorithm>

#include "platform/file_system.h"

namespace rivenor {

namespace {

bool IsSeparator(char16_t c) { return c == platform::PathSeparator(); }

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

}  // namespace

std::size_t PathRootLength(std::u16string_view path) {
    if (!path.empty() && IsSeparator(path[0])) return 1;
    if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == u':') {
        // C:\a gives 3, but C: or C:a gives 2, as no separator belongs to the root there.
        return path.size() >= 3 && IsSeparator(path[2]) ? 3 : 2;
    }
    return 0;
}

bool IsRootPath(std::u16string_view path) {
    return !path.empty() && PathRootLength(path) == path.size();
}

std::u16string TrimFolderPath(std::u16string_view path) {
    const std::size_t root = PathRootLength(path);
    std::size_t end = path.size();
    while (end > root && IsSeparator(path[end - 1])) --end;
    return std::u16string(path.substr(0, end));
}

std::u16string RemoveFileSpec(std::u16string_view path) {
    const std::u16string trimmed = TrimFolderPath(path);
    const std::size_t root = PathRootLength(trimmed);
    if (trimmed.size() <= root) return {};
    // For /a.txt the last separator is at 0, inside the root of length 1, so the root itself is
    // returned; a.txt has neither and gives an empty string.
    const std::size_t slash = trimmed.find_last_of(platform::PathSeparator());
    if (slash == std::u16string::npos || slash < root) {
        return root > 0 ? trimmed.substr(0, root) : std::u16string();
    }
    // Trimming again handles doubled separators: /a//b is cut to /a/ and then to /a.
    return TrimFolderPath(std::u16string_view(trimmed).substr(0, std::max(slash, root)));
}

std::u16string PathLeaf(std::u16string_view path) {
    const std::size_t slash = path.find_last_of(platform::PathSeparator());
    return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

std::u16string WithTrailingSeparator(std::u16string folder) {
    if (folder.empty() || !IsSeparator(folder.back())) folder += platform::PathSeparator();
    return folder;
}

std::u16string ChildPath(std::u16string_view folder, std::u16string_view name) {
    std::u16string path(folder);
    // Unlike WithTrailingSeparator, an empty folder adds no separator, so the name stays relative.
    if (!path.empty() && !IsSeparator(path.back())) path += platform::PathSeparator();
    path += name;
    return path;
}

std::vector<std::u16string> FolderChain(std::u16string_view folder) {
    const std::u16string path = TrimFolderPath(folder);
    const std::size_t root = PathRootLength(path);
    std::vector<std::u16string> chain;
    if (root > 0) chain.push_back(path.substr(0, root));
    std::size_t start = root;
    while (start < path.size()) {
        std::size_t end = path.find(platform::PathSeparator(), start);
        if (end == std::u16string::npos) end = path.size();
        // /a/b gives /, /a and /a/b. An empty piece between doubled separators adds no entry.
        if (end > start) chain.push_back(path.substr(0, end));
        start = end + 1;
    }
    return chain;
}

bool PathIsInside(std::u16string_view path, std::u16string_view folder) {
    const std::u16string inner = TrimFolderPath(path);
    const std::u16string outer = TrimFolderPath(folder);
    if (inner.size() < outer.size()) return false;
    // Windows names ignore case; POSIX names are bytes and are compared exactly.
    const std::u16string_view head = std::u16string_view(inner).substr(0, outer.size());
    const bool same =
        platform::PathSeparator() == u'\\' ? EqualsIgnoringCase(head, outer) : head == outer;
    if (!same) return false;
    // A root already ends in its separator, so the check below would look one character too far.
    if (inner.size() == outer.size() || IsRootPath(outer)) return true;
    // Keeps /ab from counting as inside /a: the character after the shared start is b, not a
    // separator.
    return IsSeparator(inner[outer.size()]);
}

}  // namespace rivenor
