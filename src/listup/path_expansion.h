#pragma once
// Cleaning of paths typed or dropped into the list-up window: quotes removed, %NAME%
// references replaced from the environment (with fall-backs for a few well-known Windows
// names), and "./" or "../" at the front taken relative to the program's folder.

#include <string>

namespace rivenor {

// Returns the expanded text; the argument is the caller's own copy.
std::u16string ExpandPathInput(std::u16string text);

// The path a typed folder (or any existing object) stands for: the text as it stands,
// or else without its quotes, when that names an existing object, so that a name holding
// percent signs is never read as references; otherwise its expansion. "./" and "../" at
// the front are taken relative to the program's folder either way.
std::u16string ResolvePathInput(const std::u16string& text);

// The path a typed output file stands for: as ResolvePathInput when the whole text names
// an existing object; else, when the folder part names an existing folder as typed, that
// folder followed by the expanded file name; else the expansion of the whole text.
std::u16string ResolveOutputPathInput(const std::u16string& text);

// `folder` and `name` joined by exactly one path separator (none added when the folder
// already ends with one); an empty folder gives the separator followed by the name.
std::u16string JoinPath(std::u16string folder, std::u16string name);

// Bounds of the repeated expansion: a variable that refers to itself, directly or through
// others, stops here and the text is returned as it stands.
inline constexpr int kMaxPathExpansions = 256;
inline constexpr std::size_t kMaxExpandedPathLength = 32767;

}  // namespace rivenor
