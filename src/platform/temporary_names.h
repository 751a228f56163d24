#pragma once
// Names of the temporary files that a replacement of a file's contents writes beside it:
// "." + the file's name + ".rivenor-" + the writer's process id + "-" + six letters or
// digits. Hidden, so listings pass over it, and carrying its writer, so that a later
// write of the same file can tell a temporary left by a writer that was killed from one
// still being written, and both from anyone else's file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rivenor::platform {

inline constexpr std::size_t kTemporaryUniqueLength = 6;

// The name of a temporary of `target` (a file name, no folder) written by `process`,
// up to its unique part; the target's name is cut so that the whole fits in `nameLimit`
// units of the file system.
template <typename Char>
std::basic_string<Char> TemporaryNamePrefix(std::basic_string_view<Char> target,
                                            std::uint64_t process, std::size_t nameLimit) {
    std::basic_string<Char> owner;
    for (const char c : ".rivenor-" + std::to_string(process) + "-") {
        owner += static_cast<Char>(c);
    }
    const std::size_t room = nameLimit - 1 - owner.size() - kTemporaryUniqueLength;
    std::basic_string<Char> name(1, static_cast<Char>('.'));
    name.append(target.substr(0, room));
    return name + owner;
}

// The process that wrote `entry` when it is named as a temporary of `target` in the form
// above; none for every other name.
template <typename Char>
std::optional<std::uint64_t> TemporaryOwner(std::basic_string_view<Char> entry,
                                            std::basic_string_view<Char> target,
                                            std::size_t nameLimit) {
    const auto isAlphanumeric = [](Char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    if (entry.size() < kTemporaryUniqueLength + 2) return std::nullopt;
    for (const Char c : entry.substr(entry.size() - kTemporaryUniqueLength)) {
        if (!isAlphanumeric(c)) return std::nullopt;
    }
    std::size_t end = entry.size() - kTemporaryUniqueLength - 1;
    if (entry[end] != '-') return std::nullopt;
    std::size_t start = end;
    while (start > 0 && entry[start - 1] >= '0' && entry[start - 1] <= '9') --start;
    // Digits as they were written: no sign, no leading zero, short enough to read.
    if (start == end || end - start > 19 || (entry[start] == '0' && end - start > 1))
        return std::nullopt;
    std::uint64_t process = 0;
    for (std::size_t i = start; i < end; ++i) process = process * 10 + (entry[i] - '0');
    const std::basic_string<Char> prefix = TemporaryNamePrefix(target, process, nameLimit);
    if (entry.size() != prefix.size() + kTemporaryUniqueLength || !entry.starts_with(prefix))
        return std::nullopt;
    return process;
}

}  // namespace rivenor::platform
