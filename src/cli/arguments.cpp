/*
 * Reads a command's arguments against its option table and builds its help from the same table.
 * ParseArguments goes from left to right and stops at the first mistake, so the caller must look
 * at `error` before it relies on the options and operands gathered so far. Options are stored
 * under the long name of their row, however they were typed, and Has, Value and CountOf search by
 * that name.
 */
#include "cli/arguments.h"

#include <algorithm>
#include <charconv>

namespace rivenor::cli {

namespace {

const OptionRule* FindLong(std::span<const OptionRule> rules, std::string_view name) {
    for (const OptionRule& rule : rules)
        if (rule.name == name) return &rule;
    return nullptr;
}

const OptionRule* FindShort(std::span<const OptionRule> rules, char name) {
    // Rows without a short name hold 0, which must not count as a match.
    for (const OptionRule& rule : rules)
        if (rule.shortName != 0 && rule.shortName == name) return &rule;
    return nullptr;
}

}  // namespace

bool ParsedArguments::Has(std::string_view name) const {
    return std::any_of(options.begin(), options.end(),
                       [name](const auto& option) { return option.first == name; });
}

std::optional<std::string> ParsedArguments::Value(std::string_view name) const {
    // Searched from the back so that a repeated option's last value wins: "--scope=all
    // --scope=hidden" gives "hidden". A switch that was given yields an empty string, not nullopt.
    for (auto it = options.rbegin(); it != options.rend(); ++it)
        if (it->first == name) return it->second;
    return std::nullopt;
}

int ParsedArguments::CountOf(std::initializer_list<std::string_view> names) const {
    return static_cast<int>(
        std::count_if(names.begin(), names.end(), [this](std::string_view n) { return Has(n); }));
}

ParsedArguments ParseArguments(std::span<char* const> args, std::span<const OptionRule> rules) {
    ParsedArguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // A lone "-" and an empty argument are operands, and so is everything after "--", even a
        // second "--".
        if (optionsEnded || arg == "-" || arg.size() < 2 || arg[0] != '-') {
            parsed.operands.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const OptionRule* rule = nullptr;
        std::optional<std::string> inlineValue;
        std::string shown(arg);
        if (arg.starts_with("--")) {
            std::string_view name = arg.substr(2);
            // Split at the first '=', so "--output=a=b" has the value "a=b". "--output=" gives an
            // empty value, which still counts as given.
            if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
                inlineValue = std::string(name.substr(equals + 1));
                name = name.substr(0, equals);
                shown = "--" + std::string(name);
            }
            rule = FindLong(rules, name);
        } else if (arg.size() == 2) {
            // Short options stand alone: "-xo" or "-oFILE" finds no row and is reported as
            // unknown.
            rule = FindShort(rules, arg[1]);
        }
        if (rule == nullptr) {
            parsed.error = "不明なオプションです: " + shown;
            return parsed;
        }
        std::string value;
        if (!rule->value.empty()) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < args.size()) {
                // The next argument is taken whatever it looks like, so "-o -" works and "-o
                // --json" makes "--json" the value.
                value = args[++i];
            } else {
                parsed.error = shown + " には " + std::string(rule->value) + " を指定して下さい。";
                return parsed;
            }
        } else if (inlineValue) {
            parsed.error = shown + " は値を取りません。";
            return parsed;
        }
        parsed.options.emplace_back(std::string(rule->name), std::move(value));
    }
    return parsed;
}

std::string HelpText(std::string_view synopsis, std::string_view summary,
                     std::span<const OptionRule> rules) {
    std::string text = "使い方: " + std::string(synopsis) + "\n\n" + std::string(summary) + "\n";
    if (rules.empty()) return text;
    text += "\nオプション:\n";
    for (const OptionRule& rule : rules) {
        std::string left = rule.shortName != 0 ? std::string("  -") + rule.shortName + ", "
                                               : std::string("      ");
        left += "--" + std::string(rule.name);
        if (!rule.value.empty()) left += " " + std::string(rule.value);
        // Pads the left column to 28 bytes: "  -o, --output FILE" has 19 and gets 9 spaces. A
        // longer one is left whole, followed by the single space below.
        if (left.size() < 28) left.resize(28, ' ');
        text += left + " " + std::string(rule.help) + "\n";
    }
    return text;
}

std::optional<std::int32_t> ParseCount(std::string_view text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so "12a" fails the end test;
    // "2147483648" fails as out of range and "-1" by its sign.
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || value < 0)
        return std::nullopt;
    return value;
}

}  // namespace rivenor::cli
