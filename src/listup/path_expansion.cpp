#include "listup/path_expansion.h"

#include <optional>
#include <string_view>

#include "platform/file_system.h"
#include "platform/process.h"

namespace rivenor {

namespace {

std::u16string Environment(const std::u16string& name) {
    return platform::GetEnvironmentVariable(name).value_or(std::u16string());
}

std::u16string AsciiUpper(std::u16string text) {
    for (char16_t& c : text) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return text;
}

// Values for a few well-known Windows names, derived from "windir"; all empty where that
// variable is not set.
std::u16string FallBack(const std::u16string& name) {
    const std::u16string windir = Environment(u"windir");
    if (windir.empty()) return {};
    // The drive: up to the first separator at or after the third character (C:\WINDOWS).
    const std::size_t separator = windir.find(platform::PathSeparator(), 2);
    const std::u16string drive = windir.substr(0, separator);

    const std::u16string upper = AsciiUpper(name);
    if (upper == u"SYSTEMDRIVE" || upper == u"HOMEDRIVE" || upper == u"USERPROFILE") return drive;
    if (upper == u"SYSTEMROOT") return windir;
    if (upper == u"PROGRAMFILES") return JoinPath(drive, u"Program Files");
    return {};
}

// "%%" names no variable: it is taken as unset, so both signs go.
std::u16string VariableValue(const std::u16string& name) {
    std::u16string value = name.empty() ? std::u16string() : Environment(name);
    return value.empty() ? FallBack(name) : value;
}

bool StartsWithRelativePrefix(std::u16string_view text) {
    const char16_t separator = platform::PathSeparator();
    const std::u16string dot{u'.', separator};
    const std::u16string dotDot{u'.', u'.', separator};
    return text.starts_with(dot) || text.starts_with(dotDot);
}

std::u16string WithProgramFolderPrefix(std::u16string text) {
    if (StartsWithRelativePrefix(text)) text = JoinPath(platform::ProgramFolder(), std::move(text));
    return text;
}

// The text as it stands, else without its quotes, when either names an existing object.
std::optional<std::u16string> ExistingAsTyped(const std::u16string& text) {
    if (text.empty()) return std::nullopt;
    std::u16string literal = WithProgramFolderPrefix(text);
    if (platform::PathExists(literal)) return literal;
    if (text.find(u'"') == std::u16string::npos) return std::nullopt;
    std::u16string unquoted = text;
    std::erase(unquoted, u'"');
    if (unquoted.empty()) return std::nullopt;
    unquoted = WithProgramFolderPrefix(std::move(unquoted));
    if (platform::PathExists(unquoted)) return unquoted;
    return std::nullopt;
}

}  // namespace

std::u16string ResolvePathInput(const std::u16string& text) {
    if (std::optional<std::u16string> existing = ExistingAsTyped(text)) return *existing;
    return ExpandPathInput(text);
}

std::u16string ResolveOutputPathInput(const std::u16string& text) {
    if (std::optional<std::u16string> existing = ExistingAsTyped(text)) return *existing;
    const std::size_t last = text.rfind(platform::PathSeparator());
    if (last != std::u16string::npos) {
        // A folder that exists as typed receives the file; only the new name is expanded.
        const std::optional<std::u16string> folder = ExistingAsTyped(text.substr(0, last + 1));
        if (folder && platform::IsFolder(*folder))
            return *folder + ExpandPathInput(text.substr(last + 1));
    }
    return ExpandPathInput(text);
}

std::u16string ExpandPathInput(std::u16string text) {
    std::erase(text, u'"');
    // One pair of percent signs per round, always the first from the start, so the
    // references that a substituted value brings in are expanded too.
    for (int round = 0; !text.empty() && round < kMaxPathExpansions; ++round) {
        const std::size_t open = text.find(u'%');
        if (open == std::u16string::npos) break;
        const std::size_t close = text.find(u'%', open + 1);
        if (close == std::u16string::npos) break;  // a single sign stays as it is

        std::u16string joined = text.substr(0, open);
        joined += VariableValue(text.substr(open + 1, close - open - 1));
        joined.append(text, close + 1);
        // A value that keeps growing the text (it refers to itself) stops here.
        if (joined.size() > kMaxExpandedPathLength && joined.size() > text.size()) break;
        text = std::move(joined);
        if (text.find(u'%') == std::u16string::npos) break;
        std::erase(text, u'"');
    }
    return WithProgramFolderPrefix(std::move(text));
}

std::u16string JoinPath(std::u16string folder, std::u16string name) {
    const char16_t separator = platform::PathSeparator();
    if (folder.empty() || folder.back() != separator) folder += separator;
    return folder + name;
}

}  // namespace rivenor
