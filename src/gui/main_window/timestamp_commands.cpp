/*
 * Runs the two timestamp batches, one over the open folder and one over the selection, and carries
 * times between the pickers and their histories. Both batches check the inputs, ask for consent,
 * record the picked times, build requests and pass them to Apply under a WindowRun, then report
 * and close the window if that was requested. Index 0 stands for creation and index 1 for last
 * write in the pickers, check boxes and history boxes alike. Apply gives the engine a host that
 * can read the pickers again through ReadPickedTimes.
 */
#include "gui/main_window/timestamp_commands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <vector>

#include "common/strings.h"
#include "gui/main_window/browser_panel.h"
#include "gui/main_window/browser_paths.h"
#include "gui/main_window/qt_timestamp_host.h"
#include "gui/main_window/time_source_row.h"
#include "gui/main_window/timestamp_page.h"
#include "gui/widgets/control_values.h"
#include "gui/widgets/qt_strings.h"
#include "gui/widgets/window_jobs.h"
#include "platform/file_system.h"
#include "platform/file_times.h"
#include "timestamp/date_time_text.h"

namespace rivenor {

namespace {

constexpr char16_t kNoKindChecked[] =
    u"作成日時・更新日時のいずれか、または両方にチェックを入れて下さい。";
constexpr char16_t kInvalidDateTime[] = u"指定された日時が正しくありません。";
constexpr char16_t kNoFileSelected[] = u"ファイル名を入力して下さい。";
constexpr char16_t kCreationNotSupported[] = u"このシステムでは作成日時を変更出来ません。";

// "フォルダ直下のファイルを" for the files directly under the folder, "フォルダ及びサブ
// フォルダを" for the whole tree; a greyed box gives no phrase.
std::u16string ScopePhrase(std::int16_t subfolderValue) {
    switch (subfolderValue) {
        case 0:
            return u"フォルダ直下のファイルを";
        case 1:
            return u"フォルダ及びサブフォルダを";
        default:
            return {};
    }
}

// During a run that can be stopped every control is off but 終了, which stops it and
// closes the window once it has stopped.
const QStringList kSparedDuringRun{QStringLiteral("IDM_Exit")};

}  // namespace

// Unchecks the box before greying it, as a greyed-out box keeps its mark and KindChecked would
// still count it.
void ApplyCreationTimeSupport(QCheckBox* creationBox) {
    if (platform::CanSetCreationTime()) return;
    creationBox->setChecked(false);
    creationBox->setEnabled(false);
    creationBox->setToolTip(ToQString(kCreationNotSupported));
}

TimestampCommands::TimestampCommands(TimestampPage& page) : QObject(&page), page_(page) {}

void TimestampCommands::CreatePickers() {
    pickers_.Create({page_.DateHolder(0), page_.DateHolder(1)},
                    {page_.TimeHolder(0), page_.TimeHolder(1)});
}

void TimestampCommands::DestroyPickers() { pickers_.Destroy(); }

MessageHost& TimestampCommands::Host() const { return page_.Host(); }

bool TimestampCommands::KindChecked(int kind) const { return CheckValue(page_.KindBox(kind)) == 1; }

bool TimestampCommands::CheckKinds() const {
    if (KindChecked(0) || KindChecked(1)) return true;
    Host().ShowMessage(Notice(kNoKindChecked, MessageIcon::Error));
    // Where creation times cannot be set its box takes no focus; the other one does.
    Host().SetFocus({InputField::TimesKind, page_.KindBox(0)->isEnabled() ? 0 : 1});
    return false;
}

std::optional<platform::LocalDateTime> TimestampCommands::ReadPair(int index) const {
    if (auto value = pickers_.Value(index)) return value;
    Host().ShowMessage(Notice(kInvalidDateTime, MessageIcon::Error));
    // A date that parses on its own leaves the time as the unreadable half, so the focus goes to
    // the time field; otherwise it goes to the date.
    const bool dateReadable =
        ParseDateText(DatePartOfPickerText(pickers_.DateText(index))).has_value();
    Host().SetFocus({dateReadable ? InputField::PickedTime : InputField::PickedDate, index});
    return std::nullopt;
}

bool TimestampCommands::CheckPickedValues() const {
    // A source that reads no picker needs its own inputs instead.
    if (!page_.SourceRow()->UsesPickers()) return page_.SourceRow()->CheckInputs(Host());
    // Unchecked kinds are skipped, so an unreadable value there does not block the run. The first
    // bad pair ends the check, which keeps it to one message.
    for (int kind = 0; kind < 2; ++kind) {
        if (KindChecked(kind) && !ReadPair(kind)) return false;
    }
    return true;
}

void TimestampCommands::RecordPickedTimes() {
    // The history keeps the date-times that were picked and applied as they stand.
    if (page_.SourceRow()->Source() != TimeSource::Picked) return;
    PickedTexts picked;
    picked.creationChecked = KindChecked(0);
    picked.creationDate = pickers_.DateText(0);
    picked.creationTime = pickers_.TimeText(0);
    picked.writeChecked = KindChecked(1);
    picked.writeDate = pickers_.DateText(1);
    picked.writeTime = pickers_.TimeText(1);
    // The qualifier is needed: inside the class the plain name finds this method and not the free
    // function.
    const HistoryUpdate update = rivenor::RecordPickedTimes(page_.History, picked);
    if (update.creation) RefillHistoryBox(0);
    if (update.write) RefillHistoryBox(1);
}

void TimestampCommands::RefillHistoryBox(int index) {
    QComboBox* box = page_.HistoryBox(index);
    box->clear();
    for (const std::u16string& entry :
         UsedEntries(index == 0 ? page_.History.CreationHistory : page_.History.WriteHistory)) {
        box->addItem(ToQString(entry));
    }
    // The first item added to an empty box becomes current; -1 takes that back, so no entry shows
    // as chosen and PickHistoryEntry ignores the box.
    box->setCurrentIndex(-1);
}

// Serves both BuildRequest and the engine, which calls it through QtTimestampHost. Without pickers
// the check marks are still taken, and the date-times already in the request stay.
void TimestampCommands::ReadPickedTimes(TimestampRequest& request) const {
    request.SetCreation = KindChecked(0);
    request.SetLastWrite = KindChecked(1);
    if (!pickers_.Exist()) return;
    // An unreadable value stays out of range, so the engine refuses it with its message.
    request.CreationLocal = pickers_.Value(0).value_or(platform::LocalDateTime{});
    request.LastWriteLocal = pickers_.Value(1).value_or(platform::LocalDateTime{});
}

TimestampRequest TimestampCommands::BuildRequest(TimesTarget mode,
                                                 const std::u16string& target) const {
    TimestampRequest request;
    request.Target = target;
    request.TargetMode = mode;
    ReadPickedTimes(request);
    request.IncludeSubfolders = CheckValue(page_.SubfoldersBox()) == 1;
    // A hidden box counts as off even when checked. isHidden looks at the box's own state;
    // isVisible would also be false while a parent is hidden.
    request.IncludeFolders =
        CheckValue(page_.FoldersTooBox()) == 1 && !page_.FoldersTooBox()->isHidden();
    request.OpenFlags = page_.FolderOpenFlag();
    page_.SourceRow()->FillRequest(request);
    return request;
}

TimestampResult TimestampCommands::Apply(const std::vector<TimestampRequest>& requests,
                                         WindowRun& run) {
    QtTimestampHost host(Host(), [this](TimestampRequest& r) { ReadPickedTimes(r); });
    // Both callers pass at least one request; several go over as one list and give one result to
    // report.
    if (requests.size() == 1) return TimestampJob(run, requests.front(), host);
    return TimestampEachJob(run, requests, host);
}

void TimestampCommands::ShowResult(const TimestampResult& result, bool singleTarget) const {
    if (result.Status != RunStatus::Done && result.Status != RunStatus::Stopped) return;
    if (const auto message = TimestampResultMessage(result, singleTarget))
        Host().ShowMessage(*message);
}

void TimestampCommands::StartFolderTimestampBatch() {
    FileList* fileView = page_.Browser().FileView();
    fileView->Refresh();
    // The second check does not run once the first has shown its message, so the user gets one
    // message at a time.
    if (!CheckKinds() || !CheckPickedValues()) return;

    const std::u16string folder = page_.Browser().Folder();
    if (CheckBatchFolder(folder, Host()) != RunStatus::Done) {
        page_.Browser().ShowNearestReadableFolder();
        return;
    }
    // For the folder C:\Data with the box off, the question starts with 'C:\Data\' フォルダ直下のファイルを;
    // two line breaks follow, then the request to start.
    std::u16string question = u"'" + WithTrailingSeparator(folder) + u"' " +
                              ScopePhrase(CheckValue(page_.SubfoldersBox()));
    question += kCrLf;
    question += kCrLf;
    question += u"対象とした変更を開始してよろしいですか?";
    if (Host().ShowMessage(Question(std::move(question), MessageIcon::Question)) != kAnswerYes)
        return;

    // Recorded after the yes and before the run, so a stopped or failed run still leaves its times
    // in the history.
    RecordPickedTimes();
    TimestampResult result;
    bool closeAfter = false;
    {
        // The block ends the WindowRun before the result is shown or the window closes;
        // CloseRequested has to be read inside it, while the run exists.
        WindowRun run(&page_.Window(), page_.FolderBatchButton(), kSparedDuringRun);
        result = Apply({BuildRequest(TimesTarget::FolderContents, folder)}, run);
        closeAfter = run.CloseRequested();
    }
    if (result.Status == RunStatus::Failed) page_.Browser().ShowNearestReadableFolder();
    ShowResult(result, false);
    if (closeAfter) page_.Window().close();
}

void TimestampCommands::StartSelectionTimestampBatch() {
    if (!CheckKinds()) return;
    const FileList* fileView = page_.Browser().FileView();
    std::vector<int> selection;
    for (int i = 0; i < fileView->ListCount(); ++i) {
        if (fileView->Selected(i)) selection.push_back(i);
    }
    // A FolderOpenFlag other than 0 allows the folder itself as the target, so an empty selection
    // is refused just at 0.
    if (page_.FolderOpenFlag() == 0 && selection.empty()) {
        Host().ShowMessage(Notice(kNoFileSelected, MessageIcon::Error));
        return;
    }
    if (!CheckPickedValues()) return;

    // Selected files lie in File1's folder, whatever Dir1 highlights; with no selection the
    // folder highlighted in Dir1 (the open one unless another is) is the target itself.
    const FolderList* folderView = page_.Browser().FolderView();
    const std::u16string base = WithTrailingSeparator(
        selection.empty() ? folderView->List(folderView->ListIndex()) : page_.Browser().Folder());
    const std::u16string first =
        selection.empty() ? base : base + fileView->List(selection.front());
    const auto count = static_cast<std::int32_t>(selection.size());

    std::u16string question = u"'" + first + u"'";
    // Three selected files show as the first path followed by 他2ファイル, since count - 1 leaves out
    // the one named.
    if (count > 1) question += u" 他" + FormatDecimal(count - 1) + u"ファイル";
    question += kCrLf;
    question += kCrLf;
    question += CurrentTimesText(first, page_.FolderOpenFlag());
    question += count == 0 ? u"このフォルダ" : count == 1 ? u"このファイル" : u"これらのファイル";
    question += u"の日時を変更してよろしいですか?";
    if (Host().ShowMessage(Question(std::move(question), MessageIcon::Question)) != kAnswerYes)
        return;

    RecordPickedTimes();
    std::vector<TimestampRequest> requests;
    // With no selection or a single file, first already holds the complete target path.
    if (count <= 1) {
        requests.push_back(BuildRequest(TimesTarget::OneObject, first));
    } else {
        for (const int i : selection)
            requests.push_back(BuildRequest(TimesTarget::OneObject, base + fileView->List(i)));
    }
    TimestampResult result;
    bool closeAfter = false;
    {
        WindowRun run(&page_.Window(), page_.SelectionButton(), kSparedDuringRun);
        result = Apply(requests, run);
        closeAfter = run.CloseRequested();
    }
    ShowResult(result, count <= 1);
    if (closeAfter) page_.Window().close();
}

void TimestampCommands::CopyPickedTimesAcross(int index) {
    const auto value = ReadPair(index);
    if (!value) return;
    // 1 - index turns 0 into 1 and 1 into 0. An unreadable source pair has returned above, so the
    // other pair keeps its value then. The other history box is reset because its entry need no
    // longer match the pickers.
    pickers_.SetValue(1 - index, *value);
    page_.HistoryBox(1 - index)->setCurrentIndex(-1);
}

void TimestampCommands::PickHistoryEntry(int index) {
    QComboBox* box = page_.HistoryBox(index);
    // -1 means no entry is chosen, as after RefillHistoryBox or CopyPickedTimesAcross.
    if (box->currentIndex() < 0) return;
    const auto value = ParseHistoryEntry(ToU16(box->currentText()));
    if (!value) {
        // Only a hand-edited settings file holds such an entry; the pickers stay as they are.
        Host().ShowMessage(Notice(kInvalidDateTime, MessageIcon::Error));
        return;
    }
    pickers_.SetValue(index, *value);
}

}  // namespace rivenor
