#pragma once
// The subcommands. Each takes the arguments after its name and returns the exit status.

#include <span>
#include <string>
#include <string_view>

namespace rivenor::cli {

int RenameCommand(std::span<char* const> args);
int NormalizeCommand(std::span<char* const> args);
int ConvertCommand(std::span<char* const> args);
int TimesCommand(std::span<char* const> args);
int ListCommand(std::span<char* const> args);
int UndoCommand(std::span<char* const> args);
int RedoCommand(std::span<char* const> args);
int HistoryCommand(std::span<char* const> args);

// A path as given, made absolute against the current folder (not resolved further, so
// that the messages name it as the user wrote it).
std::u16string AbsolutePath(std::string_view argument);
// The same for a folder, ending with the path separator.
std::u16string AbsoluteFolder(std::string_view argument);

// Prints the message of a malformed command line and the pointer to its help.
int UsageError(std::string_view command, std::string_view message);
// Prints `help` on stdout.
int PrintHelp(const std::string& help);

}  // namespace rivenor::cli
