#include "rename/rename_checks.h"

#include "common/strings.h"

namespace rivenor {

namespace {

constexpr std::u16string_view kForbiddenChars = u"\\/:,;*?\"<>|";

bool Refuse(MessageHost& host, std::u16string text, std::u16string_view focus) {
    host.ShowMessage(Notice(std::move(text), MessageIcon::Error));
    host.SetFocus(focus);
    return false;
}

bool CheckDeleteInputs(RenameOptions& options, MessageHost& host) {
    const bool byCount = options.DeleteBy == 1;
    const std::u16string label = byCount ? u"文字数" : u"区切文字列";
    if (byCount) options.DeleteText = NormalizedNumberText(options.DeleteText);
    if (options.DeleteText.empty()) {
        return Refuse(host, label + u"を入力してください。", u"Text4");
    }
    return true;
}

bool CheckTextInputs(RenameOptions& options, MessageHost& host) {
    options.DigitsText = NormalizedNumberText(options.DigitsText);
    if (options.TargetText.empty() && options.Rule != 2) {
        const std::u16string label = options.Rule == 0 ? u"対象文字列" : u"追加文字列";
        return Refuse(host, label + u"を入力してください。", u"Text1");
    }
    const bool textGoesFirst = (options.Rule == 1 && options.AddPosition == 0) || options.Rule == 2;
    if (textGoesFirst && !options.TargetText.empty() &&
        ToHalfWidth(options.TargetText.front()) == u' ') {
        return Refuse(host, u"先頭にスペースを入れることは出来ません。", u"Text1");
    }
    if (CheckFileNameChars(options.TargetText, host)) {
        host.SetFocus(u"Text1");
        return false;
    }
    if (CheckFileNameChars(options.ReplacementText, host)) {
        host.SetFocus(u"Text2");
        return false;
    }
    return true;
}

}  // namespace

bool CheckFileNameChars(std::u16string_view text, MessageHost& host) {
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        if (kForbiddenChars.find(*it) == std::u16string_view::npos) continue;
        std::u16string message = u"ファイル名には次の文字は使えません。\r\n　　　　　　　";
        for (const char16_t c : kForbiddenChars) {
            message += u' ';
            message += c;
        }
        host.ShowMessage(Notice(std::move(message), MessageIcon::Error));
        return true;
    }
    return false;
}

std::u16string NormalizedNumberText(std::u16string_view text) {
    const std::int32_t number = LeadingNumber(text);
    return number == 0 ? std::u16string() : FormatDecimal(number);
}

bool CheckRenameInputs(RenameOptions& options, MessageHost& host) {
    options.ExtensionFilter = TrimSpaces(options.ExtensionFilter);
    if (CheckFileNameChars(options.ExtensionFilter, host)) {
        host.SetFocus(u"Text5");
        return false;
    }
    switch (options.Rule) {
        case 3:
            return true;
        case 4:
            return CheckDeleteInputs(options, host);
        default:
            return CheckTextInputs(options, host);
    }
}

std::optional<TargetSelection> CheckedSelection(RenameOptions& options, MessageHost& host) {
    if (!CheckRenameInputs(options, host)) return std::nullopt;
    TargetSelection selection = SelectionTargets(options.FileEntries, options.ExtensionFilter);
    if (selection.AnySelected && selection.TargetNames.empty()) {
        host.ShowMessage(Notice(u"該当するファイルがありませんでした。", MessageIcon::Warning));
        return std::nullopt;
    }
    return selection;
}

}  // namespace rivenor
