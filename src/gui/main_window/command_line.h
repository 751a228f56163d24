#pragma once
// The program's command line: the folder or files to start on and the options. Parsed
// before any window exists, so that --help and --version need no display.

#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rivenor {

enum class CommandLineAction { Start, Help, Version, Error };

// Where the main window starts; all paths absolute.
struct StartRequest {
    std::u16string folder;                   // empty: the current folder
    std::vector<std::u16string> files;       // to select in File1, as dropped on it
    std::vector<std::u16string> unreadable;  // arguments that name nothing readable
    std::vector<std::u16string> unused;      // readable, but not of the folder opened
    std::vector<std::u16string> hidden;      // hidden files, which File1 does not show
    bool timestampPage = false;              // --timestamps
    bool listUp = false;                     // --list-up
    bool operator==(const StartRequest&) const = default;
};

struct CommandLine {
    CommandLineAction action = CommandLineAction::Start;
    StartRequest start;
    QString output;  // what --help, --version or an error prints
};

// The arguments as the process got them, names that are not valid UTF-8 kept as lone
// surrogates (on Windows the wide command line, split as Windows programs do).
QStringList ProgramArguments(int argc, char* argv[]);

// Splits a Windows command line into arguments by the rules of its C runtime, mending the
// trailing backslash of a quoted folder: "D:\dir\" followed by a blank or the end is the
// folder D:\dir\, not a quote that swallows the arguments after it.
std::vector<std::u16string> SplitWindowsCommandLine(std::u16string_view line);

// A path as Windows completes it ("\\foo" on the current folder's drive or share, "C:foo"
// in drive C's current folder, as `driveFolder` gives it, else at C:\); anything else not
// fully qualified is taken below `currentFolder`.
using DriveFolderLookup = std::function<std::optional<std::u16string>(char16_t drive)>;
std::u16string WindowsFullPath(std::u16string_view path, const std::u16string& currentFolder,
                               const DriveFolderLookup& driveFolder);

// `arguments` starts with the program's name, as argv does.
CommandLine ParseCommandLine(const QStringList& arguments, const std::u16string& currentFolder);

// The folder and files that paths given on the command line stand for, relative ones taken
// against `currentFolder`: the folder of the first readable path (itself or the folder of
// the file), with the files given in it for File1 to select. Each folder is listed once.
StartRequest ResolveStartPaths(const std::vector<std::u16string>& paths,
                               const std::u16string& currentFolder);

// The message for the arguments that name nothing readable.
std::u16string UnreadablePathMessage(const std::vector<std::u16string>& paths);

// What the window says once it shows about the paths it could not use: the unreadable,
// unused and hidden ones, each group with its reason. Empty when all were used.
std::u16string StartPathsMessage(const StartRequest& request);

}  // namespace rivenor
