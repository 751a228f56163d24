#pragma once
// What the timestamp page does: the batch change (Command2), the change of the selected
// files or folder (Command4), the copy of one picker pair to the other (Command3(i)) and
// the choice of a recent date-time in a history box (Combo1(i)). The pickers live here
// for the life of the window; the history lists are the page's.

#include <QObject>
#include <cstdint>
#include <string>
#include <vector>

#include "gui/main_window/date_time_pickers.h"
#include "timestamp/history.h"
#include "timestamp/timestamp_engine.h"

class QCheckBox;

namespace rivenor {

class MessageHost;
class TimestampPage;
class WindowRun;

// Where creation times cannot be set, the creation box starts unchecked and disabled,
// and its tooltip says why.
void ApplyCreationTimeSupport(QCheckBox* creationBox);

class TimestampCommands : public QObject {
    Q_OBJECT
public:
    explicit TimestampCommands(TimestampPage& page);

    void CreatePickers();
    void DestroyPickers();
    const DateTimePickers& Pickers() const { return pickers_; }
    DateTimePickers& Pickers() { return pickers_; }

    void StartFolderTimestampBatch();
    void StartSelectionTimestampBatch();
    // CommandTimesPreview: the plan of Command2's batch, and the batch of that plan when
    // the user starts it; a folder changed since is previewed again.
    void ShowTimesPreview();
    // CommandTimesUndo: takes the last batch in File1's folder back.
    void UndoLastTimestampBatch();
    // Enables CommandTimesUndo when File1's folder has a batch to take back.
    void RefreshTimesUndo();
    void CopyPickedTimesAcross(int index);
    void PickHistoryEntry(int index);

private:
    MessageHost& Host() const;
    bool KindChecked(int kind) const;
    // Refuses, with a message and a focus move, a change with neither kind checked.
    bool CheckKinds() const;
    // Refuses, with a message and a focus move, a checked kind whose pickers hold no
    // readable date-time.
    bool CheckPickedValues() const;
    // The pair's value, or the message and a focus move on its unreadable picker.
    std::optional<platform::LocalDateTime> ReadPair(int index) const;
    void RecordPickedTimes();
    void RefillHistoryBox(int index);
    // The kinds and the picked values as the controls hold them now. Once the pickers
    // are gone (the window closed during a walk) the values read before are kept.
    void ReadPickedTimes(TimestampRequest& request) const;
    TimestampRequest BuildRequest(TimesTarget mode, const std::u16string& target) const;
    // Runs the changes on `run`'s worker, showing a batch's progress in the window's
    // caption; `run` lets the user stop them.
    TimestampResult Apply(const std::vector<TimestampRequest>& requests, WindowRun& run);
    void ShowResult(const TimestampResult& result, bool singleTarget) const;
    // The checks and the folder of Command2 before its question; empty when refused.
    std::u16string FolderForBatch();
    // Shows one preview and runs it when asked: Outdated when it must be shown again.
    RunStatus PreviewAndRun(const std::u16string& folder);

    TimestampPage& page_;
    DateTimePickers pickers_;
};

}  // namespace rivenor
