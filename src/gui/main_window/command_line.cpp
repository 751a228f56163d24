/*
 * Turns the program's arguments into a CommandLine: an error, help or version text, or a request
 * for what to open at the start. ProgramArguments fetches the arguments, ParseCommandLine reads
 * the options and hands the remaining paths to ResolveStartPaths, which makes each path absolute,
 * finds out what it names and sorts it into the lists of a StartRequest. The message functions
 * then word which paths were not used and why. SplitWindowsCommandLine and WindowsFullPath work on
 * text and parameters alone, so they do not need Windows to run.
 */
#include "gui/main_window/command_line.h"

#include <QCommandLineParser>
#include <QUrl>
#include <unordered_map>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "common/strings.h"
#include "gui/main_window/browser_paths.h"
#include "gui/widgets/qt_strings.h"
#include "platform/file_system.h"
#include "platform/process.h"

#ifndef RIVENOR_VERSION
// Must be a string literal, since ParseCommandLine joins it to its neighbours at compile time.
#define RIVENOR_VERSION "0"
#endif

namespace rivenor {

namespace {

// Limit for each list of paths in a message, so that a long selection does not make an endless
// text.
constexpr std::size_t kMessagePaths = 10;

bool IsAbsolutePath(std::u16string_view path) {
    const char16_t sep = platform::PathSeparator();
    if (sep == u'/') return !path.empty() && path.front() == u'/';
    // With a backslash as separator, two of them start a share or device path. C:a is not
    // absolute, because it depends on the current folder of drive C.
    if (path.size() >= 2 && path[0] == sep && path[1] == sep) return true;
    return path.size() >= 3 && path[1] == u':' && path[2] == sep;
}

// "." and ".." taken away by the letters alone, as a file manager shows the path; doubled
// separators collapse.
std::u16string CleanAbsolutePath(std::u16string_view path) {
    const char16_t sep = platform::PathSeparator();
    std::u16string root;
    if (sep == u'/') {
        root = u"/";
    } else if (path.size() >= 2 && path[0] == sep && path[1] == sep) {
        return std::u16string(path);  // a share: its first parts are no folders
    } else {
        // The drive and one separator, three characters in all, so the loop below starts just
        // after them.
        root = std::u16string(path.substr(0, 2)) + sep;
    }
    std::vector<std::u16string_view> parts;
    std::size_t at = root.size();
    // /a/./b//../c keeps a, skips the dot, adds b, skips the empty part, drops b again and adds c,
    // which gives /a/c. A trailing separator only yields an empty part and so disappears.
    while (at <= path.size()) {
        std::size_t end = path.find(sep, at);
        if (end == std::u16string_view::npos) end = path.size();
        const std::u16string_view part = path.substr(at, end - at);
        if (part == u"..") {
            // At the root there is nothing left to drop, so /../a becomes /a.
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::u16string clean = root;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) clean += sep;
        clean += parts[i];
    }
    return clean;
}

// A path, a file URL, or nothing for a URL of another scheme or host.
std::optional<std::u16string> AbsolutePathOf(const std::u16string& argument,
                                             const std::u16string& currentFolder) {
    // Only the lower-case prefix with something after it is read as a URL; other arguments are
    // taken as paths, even when they contain a colon.
    if (argument.size() > 5 && (argument.compare(0, 5, u"file:") == 0)) {
        const std::optional<std::u16string> local =
            LocalPathFromUrl(QUrl(ToQString(argument), QUrl::TolerantMode));
        // The caller reports an argument without a value here in the spelling the user typed, as
        // there is no path to show.
        if (!local || !IsAbsolutePath(*local)) return std::nullopt;
        return CleanAbsolutePath(*local);
    }
    std::u16string path = argument;
    if (platform::PathSeparator() != u'/') {
        // Windows accepts both slashes, but the path functions split at the platform's separator
        // only.
        for (char16_t& c : path)
            if (c == u'/') c = platform::PathSeparator();
    }
    if (platform::PathSeparator() == u'\\') {
        // Each drive's current folder is kept by the process in the variable "=C:".
        path = WindowsFullPath(path, currentFolder, [](char16_t drive) {
            return platform::GetEnvironmentVariable(u"=" + std::u16string(1, drive) + u":");
        });
    } else if (!IsAbsolutePath(path)) {
        path = WithTrailingSeparator(currentFolder) + path;
    }
    return CleanAbsolutePath(path);
}

// Folders listed once each, with their entries' attributes: thousands of files of one
// folder on the command line must not list that folder thousands of times.
class FolderListings {
public:
    // Attributes are kept by exact name; a name in another case is not found here and is left to
    // the fallback in KindOf.
    struct Listing {
        bool ok = false;
        std::unordered_map<std::u16string, std::uint32_t> attributes;
    };

    // The entry is made before the folder is read, so a failure is remembered as well and not
    // tried again. The returned reference stays valid when other folders are added, because an
    // unordered_map does not move its elements.
    const Listing& Of(const std::u16string& folder) {
        auto [entry, added] = listings_.try_emplace(folder);
        if (added) {
            Listing& listing = entry->second;
            listing.ok = platform::EnumerateFolder(folder, [&](std::u16string_view name,
                                                               std::uint32_t attributes) {
                             listing.attributes.emplace(name, attributes);
                         }).ok();
        }
        return entry->second;
    }
    bool CanList(const std::u16string& folder) { return Of(folder).ok; }

private:
    std::unordered_map<std::u16string, Listing> listings_;
};

// HiddenFile is kept apart from File so that the user can be told why it is not selected.
// Unreadable also takes in system files and folders that cannot be listed.
enum class PathKind { Folder, File, HiddenFile, Unreadable };

// What `path` names, as its folder's listing shows it; where the listing cannot tell (a
// folder that cannot be listed but can be passed, a name the volume matches without
// regard to case) the path is looked at itself.
PathKind KindOf(const std::u16string& path, FolderListings& listings) {
    const std::u16string parent = RemoveFileSpec(path);
    if (!parent.empty()) {
        const FolderListings::Listing& listing = listings.Of(parent);
        const auto found = listing.attributes.find(PathLeaf(path));
        if (found != listing.attributes.end()) {
            const std::uint32_t attributes = found->second;
            // Folders are decided first, so a hidden or system folder can still be opened as long
            // as it can be listed.
            if ((attributes & platform::kAttributeDirectory) != 0)
                return listings.CanList(path) ? PathKind::Folder : PathKind::Unreadable;
            if ((attributes & platform::kAttributeSystem) != 0) return PathKind::Unreadable;
            return (attributes & platform::kAttributeHidden) != 0 ? PathKind::HiddenFile
                                                                  : PathKind::File;
        }
    }
    // Reached for a root, which has no parent, and for names that the parent's listing did not
    // contain.
    if (platform::IsFolder(path)) {
        return listings.CanList(path) ? PathKind::Folder : PathKind::Unreadable;
    }
    // The parent must be listable too, because it is the folder that would be opened for this
    // file.
    if (platform::NormalFileExists(path) && !parent.empty() && listings.CanList(parent))
        return PathKind::File;
    return PathKind::Unreadable;
}

// Each path goes on a line of its own. With 12 paths, 10 are shown and the last line counts the
// other 2.
void AppendPaths(std::u16string& text, const std::vector<std::u16string>& paths) {
    for (std::size_t i = 0; i < paths.size() && i < kMessagePaths; ++i)
        text += VisibleText(paths[i]) + u"\n";
    if (paths.size() > kMessagePaths)
        text += u"ほか" + FormatDecimal(static_cast<std::int64_t>(paths.size() - kMessagePaths)) +
                u"件\n";
}

// Written by hand and not generated by the parser, so a new option in ParseCommandLine needs a
// line here as well.
QString HelpText() {
    return QStringLiteral(
        "使い方: rivenor [オプション] [フォルダ | ファイル...]\n"
        "\n"
        "フォルダを指定するとそのフォルダを開きます。ファイルを指定すると最初のファイルの\n"
        "フォルダを開き、そのフォルダにある指定のファイルを選択します。\n"
        "パスの代わりに file:// の URL も指定出来ます。\n"
        "\n"
        "オプション:\n"
        "  --timestamps   タイムスタンプ変更のページを開きます\n"
        "  --list-up      リストアップのウィンドウを開きます\n"
        "  -h, --help     この説明を表示して終了します\n"
        "  -v, --version  バージョンを表示して終了します\n");
}

}  // namespace

// Goes through the Windows path forms from the most to the least complete: share or device, drive
// with root, root only, drive only, and relative. The order matters, since each test relies on the
// earlier forms being gone. Dots are left in the result for CleanAbsolutePath.
std::u16string WindowsFullPath(std::u16string_view path, const std::u16string& currentFolder,
                               const DriveFolderLookup& driveFolder) {
    const auto isSeparator = [](char16_t c) { return c == u'\\' || c == u'/'; };
    const auto isLetter = [](char16_t c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    };
    const auto upper = [](char16_t c) {
        return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
    };
    const auto below = [&](std::u16string folder, std::u16string_view rest) {
        if (folder.empty() || !isSeparator(folder.back())) folder += u'\\';
        return folder + std::u16string(rest);
    };
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]))
        return std::u16string(path);  // a share or a device path
    if (path.size() >= 3 && isLetter(path[0]) && path[1] == u':' && isSeparator(path[2]))
        return std::u16string(path);
    if (!path.empty() && isSeparator(path[0])) {
        // The root of the current folder's drive, or of its share.
        std::u16string_view root(currentFolder);
        if (root.size() >= 2 && isSeparator(root[0]) && isSeparator(root[1])) {
            std::size_t at = 2;
            // The first pass finds the end of the server name and steps over the separator, the
            // second finds the end of the share name. With \\srv\share\dir the position goes from
            // 2 to 6 to 11, leaving \\srv\share. If no separator follows, the whole folder is the
            // root.
            for (int part = 0; part < 2 && at != std::u16string_view::npos; ++part) {
                at = root.find_first_of(u"\\/", at);
                if (part == 0 && at != std::u16string_view::npos) ++at;
            }
            root = root.substr(0, at);
        } else {
            root = root.substr(0, 2);
        }
        return std::u16string(root) + std::u16string(path);
    }
    if (path.size() >= 2 && isLetter(path[0]) && path[1] == u':') {
        const char16_t drive = upper(path[0]);
        std::u16string folder;
        // The current folder answers for its own drive; the lookup is asked only for other drives.
        // With C:\work current, c:a.txt becomes C:\work\a.txt.
        if (currentFolder.size() >= 2 && upper(currentFolder[0]) == drive &&
            currentFolder[1] == u':') {
            folder = currentFolder;
        } else if (std::optional<std::u16string> kept = driveFolder(drive); kept) {
            folder = *kept;
        } else {
            // A drive with no remembered folder starts at its root.
            folder = std::u16string(1, drive) + u":\\";
        }
        return below(folder, path.substr(2));
    }
    return below(currentFolder, path);
}

// Splits much like the usual Windows rules for backslashes and quotes, but favours folder paths
// that end in a backslash. The first element is the program's name and is present even for an
// empty line.
std::vector<std::u16string> SplitWindowsCommandLine(std::u16string_view line) {
    std::vector<std::u16string> arguments;
    std::size_t at = 0;
    // The program's name ends at the first blank outside quotes; backslashes are plain.
    std::u16string program;
    bool quoted = false;
    for (; at < line.size() && (quoted || (line[at] != u' ' && line[at] != u'\t')); ++at) {
        if (line[at] == u'"') {
            quoted = !quoted;
        } else {
            program += line[at];
        }
    }
    arguments.push_back(program);
    for (;;) {
        while (at < line.size() && (line[at] == u' ' || line[at] == u'\t')) ++at;
        if (at >= line.size()) break;
        std::u16string argument;
        quoted = false;
        // A blank ends the argument only outside quotes. An unclosed quote therefore runs to the
        // end of the line.
        while (at < line.size() && (quoted || (line[at] != u' ' && line[at] != u'\t'))) {
            // Backslashes are counted first, because their meaning depends on whether a quote
            // follows the run.
            std::size_t slashes = 0;
            while (at < line.size() && line[at] == u'\\') ++slashes, ++at;
            if (at < line.size() && line[at] == u'"') {
                // Before a quote, each pair stands for one backslash. An odd one left over belongs
                // to the quote and is handled below.
                argument.append(slashes / 2, u'\\');
                const bool blankOrEndNext =
                    at + 1 == line.size() || line[at + 1] == u' ' || line[at + 1] == u'\t';
                if (slashes % 2 == 1 && quoted && blankOrEndNext) {
                    // A quoted folder with its final backslash, as Explorer and shortcuts
                    // pass it ("D:\work\"): no Windows name holds a quote.
                    argument += u'\\';
                    quoted = false;
                } else if (slashes % 2 == 1) {
                    // An odd backslash makes the quote a plain character, and the quoted state
                    // does not change.
                    argument += u'"';
                } else if (quoted && at + 1 < line.size() && line[at + 1] == u'"') {
                    // Inside quotes, a doubled quote stands for one quote and the quoted part goes
                    // on; the extra step skips the second of the pair.
                    argument += u'"';
                    ++at;
                } else {
                    quoted = !quoted;
                }
                ++at;
            } else {
                // Backslashes with no quote after them are kept as they are. The character that
                // follows is left for the next round, so that the loop condition can still end the
                // argument at a blank.
                argument.append(slashes, u'\\');
                if (at < line.size() && slashes == 0) argument += line[at++];
            }
        }
        // No Windows name holds a quote: one at the end was a folder's final backslash.
        if (!argument.empty() && argument.back() == u'"') argument.back() = u'\\';
        // An argument written as two quotes arrives here empty and is kept. An unquoted D:\work\"
        // has just had its final quote turned back into a backslash.
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

QStringList ProgramArguments(int argc, char* argv[]) {
    QStringList arguments;
#ifdef Q_OS_WIN
    (void)argc;
    (void)argv;
    // Takes the raw line instead of argv, so that the splitting rules above apply. The cast relies
    // on wchar_t being 16 bits wide on Windows.
    const wchar_t* line = GetCommandLineW();
    for (const std::u16string& argument :
         SplitWindowsCommandLine(std::u16string_view(reinterpret_cast<const char16_t*>(line))))
        arguments << ToQString(argument);
#else
    for (int i = 0; i < argc; ++i) arguments << ToQString(DecodeUtf8Escaped(argv[i]));
#endif
    return arguments;
}

CommandLine ParseCommandLine(const QStringList& arguments, const std::u16string& currentFolder) {
    QCommandLineParser parser;
    // A single dash before a word also names a long option: -timestamps equals --timestamps, and
    // -hv is one unknown name, not h and v together.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("この説明を表示して終了します"));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("バージョンを表示して終了します"));
    const QCommandLineOption timestamps(QStringLiteral("timestamps"),
                                        QStringLiteral("タイムスタンプ変更のページを開きます"));
    const QCommandLineOption listUp(QStringLiteral("list-up"),
                                    QStringLiteral("リストアップのウィンドウを開きます"));
    parser.addOptions({help, version, timestamps, listUp});
    parser.addPositionalArgument(QStringLiteral("paths"), QStringLiteral("フォルダかファイル"));

    CommandLine result;
    // parse only reports, while process would print and exit by itself; here the outcome goes back
    // to the caller in the result. The first argument is skipped as the program's name.
    if (!parser.parse(arguments)) {
        result.action = CommandLineAction::Error;
        const QStringList unknown = parser.unknownOptionNames();
        QString names;
        for (const QString& name : unknown) {
            // The parser drops the dashes; the user's own spelling is the one to show.
            const QString dashes = arguments.contains(QStringLiteral("--") + name)
                                       ? QStringLiteral("--")
                                       : QStringLiteral("-");
            names += (names.isEmpty() ? QString() : QStringLiteral(" ")) + dashes + name;
        }
        // There may be no unknown name to show, as when a value is given to an option that takes
        // none; the general text is used then.
        result.output =
            (unknown.isEmpty() ? QStringLiteral("コマンドラインを解釈出来ません。")
                               : QStringLiteral("不明なオプションです: %1").arg(names)) +
            QStringLiteral("\n使い方は rivenor --help で表示されます。\n");
        return result;
    }
    // Help wins over version when both are given, and neither looks at the paths.
    if (parser.isSet(help)) {
        result.action = CommandLineAction::Help;
        result.output = HelpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.action = CommandLineAction::Version;
        result.output = QStringLiteral("rivenor " RIVENOR_VERSION "\n");
        return result;
    }
    std::vector<std::u16string> paths;
    // An empty argument would otherwise resolve to the current folder and open it unasked.
    for (const QString& path : parser.positionalArguments())
        if (!path.isEmpty()) paths.push_back(ToU16(path));
    result.start = ResolveStartPaths(paths, currentFolder);
    result.start.timestampPage = parser.isSet(timestamps);
    result.start.listUp = parser.isSet(listUp);
    return result;
}

StartRequest ResolveStartPaths(const std::vector<std::u16string>& paths,
                               const std::u16string& currentFolder) {
    StartRequest request;
    // Shared by all the arguments of this call and dropped at its end, so the next call reads the
    // disk afresh.
    FolderListings listings;
    for (const std::u16string& argument : paths) {
        const std::optional<std::u16string> path = AbsolutePathOf(argument, currentFolder);
        if (!path) {
            request.unreadable.push_back(argument);
            continue;
        }
        const PathKind kind = KindOf(*path, listings);
        if (kind == PathKind::Unreadable) {
            request.unreadable.push_back(*path);
            continue;
        }
        const std::u16string folder = kind == PathKind::Folder ? *path : RemoveFileSpec(*path);
        // The first readable path decides the folder, even if it is a hidden file; unreadable ones
        // before it do not count.
        if (request.folder.empty()) request.folder = folder;
        // One folder opens: the first; of the rest only its own files are used.
        if (kind == PathKind::Folder || folder != request.folder) {
            if (*path != request.folder) request.unused.push_back(*path);
        } else if (kind == PathKind::HiddenFile) {
            request.hidden.push_back(*path);
        } else {
            request.files.push_back(*path);
        }
    }
    return request;
}

std::u16string UnreadablePathMessage(const std::vector<std::u16string>& paths) {
    std::u16string text;
    AppendPaths(text, paths);
    text += u"\n指定されたファイルまたはフォルダが見つからないか、読み取ることが出来ません。";
    return text;
}

std::u16string StartPathsMessage(const StartRequest& request) {
    std::u16string text;
    // Adds nothing for an empty list, and a blank line before every section but the first. With
    // all three lists empty the whole message stays empty.
    const auto section = [&text](const std::vector<std::u16string>& paths,
                                 std::u16string_view reason) {
        if (paths.empty()) return;
        if (!text.empty()) text += u"\n\n";
        AppendPaths(text, paths);
        text += u"\n";
        text += reason;
    };
    if (!request.unreadable.empty()) text = UnreadablePathMessage(request.unreadable);
    section(request.unused, u"開いたフォルダ'" + VisibleText(request.folder) +
                                u"'のファイルではないため、使用しませんでした。");
    section(request.hidden, u"隠しファイルのため、一覧に表示されず、選択されていません。");
    return text;
}

}  // namespace rivenor
