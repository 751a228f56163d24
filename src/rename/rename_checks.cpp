/*
 * Checks what the user typed for a rename run and stops at the first input that cannot be used, so
 * one refusal shows one message. CheckedSelection runs CheckRenameInputs first and collects the
 * targets only once that returns Done. The extension filter is checked for every rule; the rule
 * then decides which other inputs are looked at. Normalised values are written into the caller's
 * options as the checks go, so they stay there even when a later check stops the run.
 */
#include "rename/rename_checks.h"

#include "common/strings.h"
#include "rename/pattern_search.h"

namespace rivenor {

namespace {

// Serves both the test and the message in CheckFileNameChars: a character added here is refused
// and listed at once.
constexpr std::u16string_view kForbiddenChars = u"\\/:,;*?\"<>|";

RunStatus Refuse(MessageHost& host, std::u16string text, InputField focus) {
    host.ShowMessage(Notice(std::move(text), MessageIcon::Error));
    host.SetFocus({focus});
    return RunStatus::Stopped;
}

// A pattern that cannot be used: its message, and the focus on its box with the faulty
// character selected. Done when it can be used.
RunStatus CheckPattern(MessageHost& host, std::u16string_view label, std::u16string_view pattern,
                       InputField field) {
    int at = 0, length = 0;
    std::u16string refusal = PatternRefusal(label, pattern, &at, &length);
    if (refusal.empty()) return RunStatus::Done;
    host.ShowMessage(Notice(std::move(refusal), MessageIcon::Error));
    FocusRequest focus{field};
    // With a length of 0 there is no faulty part to point at, and the request names the box alone.
    if (length > 0) focus.selectFrom = at, focus.selectLength = length;
    host.SetFocus(focus);
    return RunStatus::Stopped;
}

// A count of 0 normalises to an empty text, so it is refused with the same message as an empty
// box.
RunStatus CheckDeleteInputs(RenameOptions& options, MessageHost& host) {
    const bool byCount = options.DeleteBy == DeleteMeasure::Count;
    const std::u16string label = byCount ? u"文字数" : u"区切文字列";
    if (byCount) options.DeleteText = NormalizedNumberText(options.DeleteText);
    if (options.DeleteText.empty()) {
        return Refuse(host, label + u"を入力してください。", InputField::DeleteText);
    }
    if (!byCount && options.UseRegex) {
        return CheckPattern(host, label, options.DeleteText, InputField::DeleteText);
    }
    return RunStatus::Done;
}

RunStatus CheckTextInputs(RenameOptions& options, MessageHost& host) {
    options.DigitsText = NormalizedNumberText(options.DigitsText);
    // Renumber alone may go without a text.
    if (options.TargetText.empty() && options.Rule != RenameRule::Renumber) {
        const std::u16string label =
            options.Rule == RenameRule::Replace ? u"対象文字列" : u"追加文字列";
        return Refuse(host, label + u"を入力してください。", InputField::RuleText);
    }
    const bool textGoesFirst =
        (options.Rule == RenameRule::Add && options.AddPosition == AddAt::Front) ||
        options.Rule == RenameRule::Renumber;
    // Half-width conversion makes a full-width space count as well. The emptiness test must come
    // before front(), since Renumber lets an empty text through to here.
    if (textGoesFirst && !options.TargetText.empty() &&
        ToHalfWidth(options.TargetText.front()) == u' ') {
        return Refuse(host, u"先頭にスペースを入れることは出来ません。", InputField::RuleText);
    }
    // A pattern is no name: \ * ? | and the like are its own syntax.
    const bool pattern = options.Rule == RenameRule::Replace && options.UseRegex;
    if (pattern) {
        // CheckPattern has already set the focus, whereas CheckFileNameChars only shows its
        // message and leaves the focus to its caller.
        if (CheckPattern(host, u"対象文字列", options.TargetText, InputField::RuleText) ==
            RunStatus::Stopped) {
            return RunStatus::Stopped;
        }
    } else if (CheckFileNameChars(options.TargetText, host) == RunStatus::Stopped) {
        host.SetFocus({InputField::RuleText});
        return RunStatus::Stopped;
    }
    // Holds for a pattern's replacement too, so a backslash is refused there even with regex on.
    if (CheckFileNameChars(options.ReplacementText, host) == RunStatus::Stopped) {
        host.SetFocus({InputField::ReplacementText});
        return RunStatus::Stopped;
    }
    // Comes last, when the pattern itself is known to be usable.
    if (pattern) {
        std::u16string refusal = MissingGroupRefusal(options.TargetText, options.ReplacementText);
        if (!refusal.empty()) return Refuse(host, std::move(refusal), InputField::ReplacementText);
    }
    return RunStatus::Done;
}

}  // namespace

RunStatus CheckFileNameChars(std::u16string_view text, MessageHost& host) {
    // The direction does not matter: the first hit ends the scan, and the message lists the whole
    // set.
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        if (kForbiddenChars.find(*it) == std::u16string_view::npos) continue;
        std::u16string message = u"ファイル名には次の文字は使えません。\r\n　　　　　　　";
        for (const char16_t c : kForbiddenChars) {
            message += u' ';
            message += c;
        }
        host.ShowMessage(Notice(std::move(message), MessageIcon::Error));
        return RunStatus::Stopped;
    }
    return RunStatus::Done;
}

std::u16string NormalizedNumberText(std::u16string_view text) {
    // Zero stands for both "no number" and a typed 0, so callers need only test for an empty text.
    const std::int32_t number = LeadingNumber(text);
    return number == 0 ? std::u16string() : FormatDecimal(number);
}

RunStatus CheckRenameInputs(RenameOptions& options, MessageHost& host) {
    options.ExtensionFilter = TrimSpaces(options.ExtensionFilter);
    if (CheckFileNameChars(options.ExtensionFilter, host) == RunStatus::Stopped) {
        host.SetFocus({InputField::ExtensionFilter});
        return RunStatus::Stopped;
    }
    switch (options.Rule) {
        // These rules use none of the text inputs checked here.
        case RenameRule::Reverse:
        case RenameRule::Normalize:
        case RenameRule::Convert:
            return RunStatus::Done;
        case RenameRule::DeletePart:
            return CheckDeleteInputs(options, host);
        default:
            return CheckTextInputs(options, host);
    }
}

std::optional<TargetSelection> CheckedSelection(RenameOptions& options, MessageHost& host) {
    if (CheckRenameInputs(options, host) != RunStatus::Done) return std::nullopt;
    TargetSelection selection = SelectionTargets(options.FileEntries, options.ExtensionFilter);
    // With nothing selected at all, the selection is still returned, AnySelected being false; only
    // a filter that rejects every selected entry stops the run.
    if (selection.AnySelected && selection.TargetNames.empty()) {
        host.ShowMessage(Notice(NothingMatchedText(options.ExtensionFilter), MessageIcon::Warning));
        return std::nullopt;
    }
    return selection;
}

}  // namespace rivenor
