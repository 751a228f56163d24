#include "rename/rename_run.h"

#include <string_view>

#include "common/strings.h"
#include "platform/process.h"
#include "rename/rename_checks.h"
#include "rename/rename_log.h"
#include "rename/rename_targets.h"
#include "rename/renames.h"

namespace rivenor {

namespace {

constexpr std::int16_t kStopped = -1;
constexpr std::int16_t kFinished = 0;

bool Confirmed(MessageHost& host, std::u16string text, MessageIcon icon) {
    return host.ShowMessage(Question(std::move(text), icon)) == kAnswerYes;
}

// Rules that give every target a new name whatever it is called.
bool ChangesEveryName(const RenameOptions& options) {
    return options.Rule == 1 || options.Rule == 2 || options.Rule == 3 ||
           (options.Rule == 4 && options.DeleteBy == 1);
}

std::u16string TargetDescription(const RenameOptions& options,
                                 const std::vector<std::u16string>& selected) {
    if (selected.empty()) return u"'" + options.Folder + u"' フォルダ直下のファイル";
    std::u16string text = u"'" + options.Folder + selected.front() + u"'";
    if (selected.size() > 1) {
        text +=
            u" 他" + FormatDecimal(static_cast<std::int64_t>(selected.size()) - 1) + u"ファイル";
    }
    return text;
}

void FocusRuleButton(const RenameOptions& options, MessageHost& host) {
    if (options.Rule < 0 || options.Rule > 4 || !options.RuleButtonsEnabled) return;
    host.SetFocus(u"Option2(" + FormatDecimal(options.Rule) + u")");
}

std::vector<std::u16string> SummaryLines(const RenameCounts& counts) {
    const std::u16string converted = FormatDecimal(counts.ConvertedCount);
    const std::u16string failed = FormatDecimal(counts.FailedCount);
    if (counts.ConvertedCount == 0 && counts.FailedCount == 0) {
        return {u"該当するファイルがありませんでした。"};
    }
    if (counts.FailedCount == 0) return {converted + u"件のファイルを変換しました。"};
    if (counts.ConvertedCount > 0) {
        return {converted + u"件のファイルを変換しましたが、",
                failed + u"件のファイルを変換出来ませんでした。"};
    }
    return {failed + u"件のファイルが該当しましたが、", u"変換することが出来ませんでした。"};
}

std::u16string JoinLines(const std::vector<std::u16string>& lines) {
    std::u16string text;
    for (const auto& line : lines) {
        if (!text.empty()) text += kCrLf;
        text += line;
    }
    return text;
}

}  // namespace

std::int16_t RunRename(RenameOptions& options, RenameHost& host) {
    const std::u16string logName = platform::ProgramBaseName() + u".log";
    const std::u16string logPath = options.Folder + logName;
    const bool writeLog = options.WriteLog == 1;

    if (!CheckRenameInputs(options, host)) return kStopped;

    TargetSelection selection = SelectionTargets(options.FileEntries, options.ExtensionFilter);
    if (selection.AnySelected && selection.TargetNames.empty()) {
        host.ShowMessage(Notice(u"該当するファイルがありませんでした。", MessageIcon::Warning));
        return kStopped;
    }
    if ((selection.TargetNames.empty() || selection.MixedExtensions) && ChangesEveryName(options) &&
        options.ExtensionFilter.empty() &&
        !Confirmed(host, u"拡張子が指定されていませんが、よろしいですか?", MessageIcon::Warning)) {
        return kStopped;
    }
    if (!Confirmed(host,
                   TargetDescription(options, selection.TargetNames) +
                       u"を\r\n\r\n対象とした変換を開始してよろしいですか?",
                   MessageIcon::Question)) {
        return kStopped;
    }
    FocusRuleButton(options, host);

    // From here on a failing file operation is handled where it happens.
    if (!RemoveOldLog(logPath, writeLog, host)) return kStopped;

    std::vector<std::u16string> targets = std::move(selection.TargetNames);
    if (targets.empty() &&
        ListFolderTargets(options.Folder, options.ExtensionFilter, host, targets) != 0) {
        return kStopped;
    }

    RenameLog log;
    if (writeLog && !log.Open(logPath, platform::CurrentLocalTime())) {
        host.ShowMessage(
            Notice(logPath + u" が開けないため、処理は行いません。", MessageIcon::Error));
        return kStopped;
    }

    // The open log is never moved, even when it is one of the selected targets.
    const std::u16string_view heldName = writeLog ? std::u16string_view(logName) : u"";
    const RenameCounts counts =
        RenameTargets(options, targets, heldName, writeLog ? &log : nullptr);
    const std::vector<std::u16string> summary = SummaryLines(counts);
    const std::u16string summaryText = JoinLines(summary);
    if (!writeLog) {
        host.ShowMessage(Notice(summaryText, MessageIcon::Information));
        return kFinished;
    }

    log.Finish(summary, counts.ConvertedCount > 0);
    if (log.Complete()) {
        host.ShowMessage(
            Notice(summaryText + u"\r\n\r\n変換結果は「" + logPath + u"」に出力されました。",
                   MessageIcon::Information));
    } else {
        // The renames stand; the user must know the log does not hold all of them.
        host.ShowMessage(Notice(
            summaryText + u"\r\n\r\n変換結果を「" + logPath + u"」に完全には出力出来ませんでした。",
            MessageIcon::Warning));
    }
    if (host.OpenDocument(logPath, options.Folder) <= 32) {
        host.ShowMessage(Notice(u"ログを開けませんでした。", MessageIcon::Error));
    }
    return kFinished;
}

}  // namespace rivenor
