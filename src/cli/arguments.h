#pragma once
// The options of one subcommand: a table of what it takes, read in one pass. A new option
// is one row of its command's table and one read of the parsed result.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rivenor::cli {

// The exit statuses, the same for a dry run (what the plan says) and a run.
enum ExitCode : int {
    kExitDone = 0,       // done, or nothing to do
    kExitFailed = 1,     // some targets failed or would fail
    kExitUsage = 2,      // bad usage or input
    kExitRefused = 3,    // refused before anything changed
    kExitStopped = 130,  // stopped by Ctrl+C (SIGINT) or another request to end
};

struct OptionRule {
    std::string_view name;   // without the leading "--"
    char shortName = 0;      // 0 for none
    std::string_view value;  // the value's name in the help; empty for a switch
    std::string_view help;
};

// What every command takes besides its own options.
inline constexpr OptionRule kHelpOption{"help", 'h', "", "この説明を表示します。"};
inline constexpr OptionRule kJsonOption{
    "json", 0, "", "結果を JSON で出力します（一行に一つのオブジェクト、最後に summary）。"};
inline constexpr OptionRule kExecuteOption{
    "execute", 'x', "", "実際に変更します。指定しなければ予定を表示するだけです。"};

struct ParsedArguments {
    std::vector<std::pair<std::string, std::string>> options;  // in the order given
    std::vector<std::string> operands;
    std::string error;  // empty when the arguments are well formed

    bool Has(std::string_view name) const;
    // The last value given for the option.
    std::optional<std::string> Value(std::string_view name) const;
    // How many of `names` were given, each counted once.
    int CountOf(std::initializer_list<std::string_view> names) const;
};

// Options may come before, between and after the operands; "--" ends them. A long option
// takes its value as "--name=value" or as the next argument.
ParsedArguments ParseArguments(std::span<char* const> args, std::span<const OptionRule> rules);

// The help of a command: its synopsis, what it does and its options.
std::string HelpText(std::string_view synopsis, std::string_view summary,
                     std::span<const OptionRule> rules);

// A whole number written in ASCII digits, within int32.
std::optional<std::int32_t> ParseCount(std::string_view text);

}  // namespace rivenor::cli
