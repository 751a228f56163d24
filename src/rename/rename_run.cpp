#include "rename/rename_run.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "common/strings.h"
#include "platform/file_identity.h"
#include "platform/process.h"
#include "rename/new_names.h"
#include "rename/rename_checks.h"
#include "rename/rename_journal.h"
#include "rename/rename_log.h"
#include "rename/rename_plan.h"
#include "rename/rename_targets.h"
#include "rename/renames.h"

namespace rivenor {

namespace {

bool Confirmed(MessageHost& host, std::u16string text, MessageIcon icon) {
    return host.ShowMessage(Question(std::move(text), icon)) == kAnswerYes;
}

// Rules that give every target a new name whatever it is called.
bool ChangesEveryName(const RenameOptions& options) {
    switch (options.Rule) {
        case RenameRule::Add:
        case RenameRule::Renumber:
        case RenameRule::Reverse:
            return true;
        case RenameRule::DeletePart:
            return options.DeleteBy == DeleteMeasure::Count;
        default:
            return false;
    }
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
    const auto rule = static_cast<std::int16_t>(options.Rule);
    if (rule < 0 || rule >= kRuleCount || !options.RuleButtonsEnabled) return;
    host.SetFocus({InputField::RuleChoice, rule});
}

// Renames that could not be recorded for an undo were not made; the summary counted them
// as failed, and this says why.
void ReportUnrecorded(const JournalWriter& journal, MessageHost& host) {
    std::u16string text =
        u"元に戻すための記録が書き込めないため、変換しなかったファイルがあります。";
    if (!journal.Path().empty()) text += u"\r\n（" + journal.Path() + u"）";
    host.ShowMessage(Notice(std::move(text), MessageIcon::Warning));
}

// A file that reached neither its new name nor its own again bears a temporary name now.
// The message and the log say which and where; the undo can still take it back.
constexpr std::size_t kParkedShown = 10;  // in the message; the log lists every one

std::vector<std::u16string> ParkedLines(const RenameOptions& options,
                                        const std::vector<ParkedFile>& kept) {
    std::vector<std::u16string> lines;
    if (kept.empty()) return lines;
    lines.push_back(u"次のファイルは元の名前に戻せなかったため、一時的な名前で残っています。");
    for (const ParkedFile& file : kept) {
        lines.push_back(
            RenameLine(options.Folder + file.Target, options.Folder + file.TemporaryName));
    }
    lines.push_back(u"元の名前が空けば、「元に戻す」で戻せます。");
    return lines;
}

std::vector<std::u16string> LeftBehindLines(const RenameOptions& options,
                                            const std::vector<std::u16string>& left) {
    std::vector<std::u16string> lines;
    if (left.empty()) return lines;
    lines.push_back(u"次の名前は変換の途中で作られ、消すことが出来ずに残っています。");
    for (const std::u16string& name : left) lines.push_back(options.Folder + name);
    lines.push_back(u"元のファイルはそのままなので、これらは消してかまいません。");
    return lines;
}

std::u16string ParkedNotice(const std::vector<std::u16string>& lines) {
    if (lines.empty()) return {};
    const std::size_t files = lines.size() - 2;
    std::u16string text = u"\r\n\r\n" + lines.front();
    for (std::size_t i = 1; i <= std::min(files, kParkedShown); ++i) text += u"\r\n" + lines[i];
    if (files > kParkedShown) {
        text += u"\r\n他" + FormatDecimal(static_cast<std::int64_t>(files - kParkedShown)) +
                u"ファイル";
    }
    return text + u"\r\n" + lines.back();
}

}  // namespace

std::u16string DescribeRename(const RenameOptions& o) {
    const auto quoted = [](const std::u16string& text) {
        return u"「" + VisibleText(text) + u"」";
    };
    std::u16string what;
    switch (o.Rule) {
        case RenameRule::Replace:
            what = (o.ExtensionScope == NamePart::Extension ? u"拡張子の置換 " : u"文字列の置換 ") +
                   quoted(o.TargetText) + u" → " + quoted(o.ReplacementText);
            break;
        case RenameRule::Add:
            what = (o.AddPosition == AddAt::Front ? u"先頭に追加 " : u"末尾に追加 ") +
                   quoted(o.TargetText);
            break;
        case RenameRule::Renumber:
            what = u"連番 " + quoted(o.TargetText) + u" 桁数 " + o.DigitsText;
            break;
        case RenameRule::Reverse:
            what = u"逆順";
            break;
        case RenameRule::DeletePart:
            what =
                o.DeleteBy == DeleteMeasure::Count
                    ? std::u16string(o.DeleteSide == PartSide::Before ? u"先頭から" : u"末尾から") +
                          o.DeleteText + u"文字を削除"
                    : quoted(o.DeleteText) +
                          (o.DeleteSide == PartSide::Before ? u"より前を削除" : u"より後を削除");
            break;
        case RenameRule::Normalize:
            what = u"名前の正規化";
            break;
        case RenameRule::Convert: {
            // As the commands of 文字種の変換 name them.
            static constexpr std::u16string_view kConversions[] = {
                u"英数字・記号を半角に",
                u"半角カナを全角に",
                u"ひらがなをカタカナに",
                u"カタカナをひらがなに",
                u"小文字に",
                u"大文字に",
                u"拡張子を小文字に",
                u"互換文字を標準形に（NFKC）",
                u"文字化けした名前を修復（Shift_JIS）",
            };
            const auto form = static_cast<std::size_t>(o.Conversion);
            what = u"文字種の変換 " +
                   std::u16string(form < std::size(kConversions) ? kConversions[form] : u"");
            break;
        }
    }
    if (o.UseRegex && (o.Rule == RenameRule::Replace || o.Rule == RenameRule::DeletePart))
        what += u"（正規表現）";
    if (o.IgnoreCharForms && !o.UseRegex && o.Rule == RenameRule::Replace)
        what += u"（文字種の違いを無視）";
    if (!o.ExtensionFilter.empty()) what += u"（拡張子 " + VisibleText(o.ExtensionFilter) + u"）";
    return what;
}

RunStatus RunRename(RenameOptions& options, RenameHost& host, RenameReport* report,
                    StartQuestion start, const ShownTargets* shown, RunControl& run) {
    const std::u16string logName = LogFileName();
    const std::u16string logPath = options.Folder + logName;
    const bool writeLog = options.WriteLog;

    std::optional<TargetSelection> selection = CheckedSelection(options, host);
    if (!selection) return RunStatus::Stopped;
    if (CheckFolderPresent(options.Folder, host) != RunStatus::Done) return RunStatus::Failed;
    if ((selection->TargetNames.empty() || selection->MixedExtensions) &&
        ChangesEveryName(options) && options.ExtensionFilter.empty() &&
        !Confirmed(host, u"拡張子が指定されていませんが、よろしいですか?", MessageIcon::Warning)) {
        return RunStatus::Stopped;
    }
    if (start == StartQuestion::Ask &&
        !Confirmed(host,
                   TargetDescription(options, selection->TargetNames) +
                       u"を\r\n\r\n対象とした変換を開始してよろしいですか?",
                   MessageIcon::Question)) {
        return RunStatus::Stopped;
    }
    FocusRuleButton(options, host);
    // The folder is this run's alone from its listing to its journal and log.
    platform::FolderLock folderLock;
    if (!HoldFolder(folderLock, options.Folder, host)) return RunStatus::Stopped;

    // The preview was the user's consent to its plan and to nothing else: an old log is
    // kept when that plan is gone, and the plan is checked again before the first rename.
    if (shown != nullptr && platform::NormalFileExists(logPath) &&
        ReportChangedSinceShown(FolderAsShown(*shown, options, selection->TargetNames, logName),
                                host) != RunStatus::Done) {
        return RunStatus::Outdated;
    }
    // From here on a failing file operation is handled where it happens.
    if (RemoveOldLog(logPath, writeLog, host) != RunStatus::Done) return RunStatus::Stopped;

    // One listing serves both: the targets when nothing is selected, and the names that
    // the renames will meet. A selection is renamed even when the folder cannot be read.
    std::vector<std::u16string> targets = std::move(selection->TargetNames);
    FolderListing listing = ListFolder(options.Folder);
    const bool fromListing = targets.empty();
    std::vector<std::uint32_t> entries;  // where each target is in the listing
    if (fromListing && TargetEntries(options.Folder, listing, options.ExtensionFilter, u"", host,
                                     entries) != RunStatus::Done) {
        return RunStatus::Stopped;
    }
    OrderTargets(options, listing.Names, entries);
    OrderTargets(options, targets);
    if (shown != nullptr &&
        ReportChangedSinceShown(fromListing
                                    ? SameAsShown(*shown, options.Folder, listing.Names, entries)
                                    : SameAsShown(*shown, options.Folder, targets),
                                host) != RunStatus::Done) {
        return RunStatus::Outdated;
    }

    RenameLog log;
    if (writeLog && !log.Open(logPath, platform::CurrentLocalTime())) {
        host.ShowMessage(
            Notice(logPath + u" が開けないため、処理は行いません。", MessageIcon::Error));
        return RunStatus::Stopped;
    }

    // The open log is never moved, even when it is one of the selected targets.
    const std::u16string heldName = writeLog ? logName : u"";
    // Asked once for the run, as the preview asks it.
    const bool foldsCase = platform::FolderFoldsCase(options.Folder, listing.Names);
    FolderModel model =
        fromListing ? ModelForRun(listing.Names, entries, u"", heldName, foldsCase)
                    : ModelForRun(listing.Names, listing.Listed, targets, u"", heldName, foldsCase);
    model.SetNameLimit(platform::MaxNameLength(options.Folder));
    // The model has the names now: the targets' own can move out of the listing.
    // Their numbers from the listing too, which spares a look at each file for its identity
    // (a selection is looked at file by file).
    targets.reserve(targets.size() + entries.size());
    std::vector<std::uint64_t> numbers;
    numbers.reserve(entries.size());
    for (const std::uint32_t entry : entries) {
        targets.push_back(std::move(listing.Names[entry]));
        numbers.push_back(listing.Numbers[entry]);
    }
    JournalWriter journal(options.Folder, JournalWriter::Mode::NewRun, DescribeRename(options));
    const std::u16string caption = run.Caption();
    ExecutedRenames done =
        ExecuteRenames(options, std::move(targets), std::move(model), heldName, journal,
                       writeLog ? &log : nullptr, report != nullptr, std::move(numbers), run);
    run.SetCaption(caption);
    const RunStatus ended = done.Stopped ? RunStatus::Stopped : RunStatus::Done;
    const bool unrecorded = journal.Failed();
    journal.Finish(done.Report.Counts.ConvertedCount > 0 || !done.KeptParked.empty());
    const RenameCounts counts = done.Report.Counts;
    if (report != nullptr) *report = std::move(done.Report);
    std::vector<std::u16string> parked = ParkedLines(options, done.KeptParked);
    const std::vector<std::u16string> left = LeftBehindLines(options, done.LeftBehind);
    const std::u16string parkedNotice = ParkedNotice(parked) + ParkedNotice(left);
    if (!parked.empty() && !left.empty()) parked.push_back(u"");
    parked.insert(parked.end(), left.begin(), left.end());
    const MessageIcon doneIcon = parked.empty() ? MessageIcon::Information : MessageIcon::Warning;

    const std::vector<std::u16string> summary =
        done.Stopped ? StoppedSummaryLines(counts, done.NotTried) : SummaryLines(counts);
    std::u16string summaryText = JoinLines(summary);
    // Rule 0 may find nothing only because names and find text differ in form.
    if (!done.Stopped && options.Rule == RenameRule::Replace &&
        ReplaceFindBy(options) == FindBy::Exactly && counts.ConvertedCount == 0 &&
        counts.FailedCount == 0 &&
        std::any_of(
            done.Targets.begin(), done.Targets.end(), [&options](const std::u16string& name) {
                return FoundOnlyWhenNormalized(name, options.ExtensionScope, options.TargetText);
            })) {
        summaryText +=
            u"\r\n文字の表し方（濁点など）だけが違う名前があります。"
            u"「名前の正規化」で揃えると該当します。";
    }
    // The log keeps the design's summary; the user is told what a file manager will hide.
    if (counts.HiddenCount > 0) {
        summaryText += u"\r\n" + FormatDecimal(counts.HiddenCount) +
                       u"件のファイルは名前が「.」で始まるため、隠しファイルになりました。";
    }
    if (!writeLog) {
        folderLock.Release();  // the user may read the summary at leisure
        host.ShowMessage(Notice(summaryText + parkedNotice, doneIcon));
        if (unrecorded) ReportUnrecorded(journal, host);
        return ended;
    }

    std::vector<std::u16string> afterSummary;
    if (!parked.empty()) afterSummary.push_back(u"");
    afterSummary.insert(afterSummary.end(), parked.begin(), parked.end());
    log.Finish(summary, counts.ConvertedCount > 0, afterSummary);
    if (log.Complete()) journal.RecordLog(logPath);
    folderLock.Release();
    const std::u16string unheld = UnheldNamesNotice(log.UnheldNames());
    if (log.Complete()) {
        host.ShowMessage(Notice(summaryText + u"\r\n\r\n変換結果は「" + logPath +
                                    u"」に出力されました。" + unheld + parkedNotice,
                                unheld.empty() ? doneIcon : MessageIcon::Warning));
    } else {
        // The renames stand; the user must know the log does not hold all of them.
        host.ShowMessage(Notice(summaryText + u"\r\n\r\n変換結果を「" + logPath +
                                    u"」に完全には出力出来ませんでした。" + unheld + parkedNotice,
                                MessageIcon::Warning));
    }
    if (unrecorded) ReportUnrecorded(journal, host);
    if (host.OpenDocument(logPath, options.Folder) <= 32) {
        host.ShowMessage(Notice(u"ログを開けませんでした。", MessageIcon::Error));
    }
    return ended;
}

}  // namespace rivenor
