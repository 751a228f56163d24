#pragma once
// The timestamp page (Frame1(1)): the two picker pairs in their holders Picture1(i)
// and Picture2(i), the copy buttons, the history boxes and the change commands.
// timestamp_page_layout.cpp places the controls; timestamp_page.cpp gives them life.

#include <QObject>
#include <array>
#include <cstdint>

#include "gui/widgets/twips.h"
#include "timestamp/history.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace rivenor {

class BrowserPanel;
class MessageHost;
class TimestampCommands;
class TimeSourceRow;

class TimestampPage : public QObject {
    Q_OBJECT
public:
    // `window` shows a change's progress in its caption; `browser` gives the targets;
    // `host` shows the messages.
    TimestampPage(QWidget& window, BrowserPanel& browser, MessageHost& host, QWidget* page,
                  const Twips& twips);

    // Start-up, after the rename page is set up: the pickers fill their holders.
    void CreatePickers();
    // Shut-down, before the settings are saved.
    void DestroyPickers();
    // Start-up: both Check2 boxes checked, the history boxes filled from the lists.
    void CheckBothKinds();
    void FillHistoryBoxes();

    // The date-time history lists, owned here for the life of the window; the settings
    // file keeps them between runs.
    DateTimeHistory History;

    QCheckBox* KindBox(int i) const { return kindBoxes_[static_cast<std::size_t>(i)]; }
    QWidget* DateHolder(int i) const { return dateHolders_[static_cast<std::size_t>(i)]; }
    QWidget* TimeHolder(int i) const { return timeHolders_[static_cast<std::size_t>(i)]; }
    QPushButton* CopyAcrossButton(int i) const {
        return copyAcrossButtons_[static_cast<std::size_t>(i)];
    }
    QComboBox* HistoryBox(int i) const { return historyBoxes_[static_cast<std::size_t>(i)]; }
    // Fits the history boxes to a whole date-time; returns how much wider the page must
    // grow for them to fit, 0 when they do.
    int FitHistoryBoxes();
    QPushButton* FolderBatchButton() const { return folderBatchButton_; }
    QPushButton* SelectionButton() const { return selectionButton_; }
    QCheckBox* SubfoldersBox() const { return subfoldersBox_; }
    QCheckBox* FoldersTooBox() const { return foldersTooBox_; }
    // Where the new times come from (TimeSource and its fields).
    TimeSourceRow* SourceRow() const { return sourceRow_; }
    QWidget& Window() const { return window_; }
    BrowserPanel& Browser() const { return browser_; }
    MessageHost& Host() const { return host_; }
    // 0x02000000 where folders can be opened for their times (known once the window is
    // loaded), else 0.
    std::uint32_t FolderOpenFlag() const { return folderOpenFlag_; }
    void SetFolderOpenFlag(std::uint32_t flag) { folderOpenFlag_ = flag; }
    // The pickers and the commands; null until the pickers are created.
    TimestampCommands* Commands() const { return commands_; }

private:
    void Build(QWidget* page, const Twips& twips);
    void Connect();
    void StartFolderTimestampBatch();
    void CopyPickedTimesAcross(int index);
    void StartSelectionTimestampBatch();
    void PickHistoryEntry(int index);
    // The pickers and their helpers are off while the source reads none of them.
    void EnablePickersForSource();

    QWidget& window_;
    BrowserPanel& browser_;
    MessageHost& host_;
    std::uint32_t folderOpenFlag_ = 0;
    std::array<QCheckBox*, 2> kindBoxes_{};
    std::array<QWidget*, 2> dateHolders_{}, timeHolders_{};
    std::array<QPushButton*, 2> copyAcrossButtons_{};
    std::array<QComboBox*, 2> historyBoxes_{};
    QPushButton* folderBatchButton_ = nullptr;
    QPushButton* selectionButton_ = nullptr;
    QCheckBox* foldersTooBox_ = nullptr;
    QCheckBox* subfoldersBox_ = nullptr;
    TimestampCommands* commands_ = nullptr;
    TimeSourceRow* sourceRow_ = nullptr;
};

}  // namespace rivenor
