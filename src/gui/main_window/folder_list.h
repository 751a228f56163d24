#pragma once
// Dir1: the open folder (entry -1), the folders above it up to the root (entries -2,
// -3, ...) and its subfolders (entries 0 to count - 1), each indented by its depth with
// an open or closed folder icon. A single click highlights an entry; a double click,
// Enter or Space opens it.

#include <QAbstractListModel>
#include <QIcon>
#include <string>
#include <vector>

#include "gui/widgets/drop_list_view.h"
#include "platform/fs_result.h"

namespace rivenor {

class FolderListModel : public QAbstractListModel {
    Q_OBJECT
public:
    FolderListModel(QObject* parent, QIcon openIcon, QIcon closedIcon);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // `chain` holds the root down to the open folder, `subfolders` the sorted names.
    void SetEntries(std::vector<std::u16string> chain, std::vector<std::u16string> subfolders);
    int ChainLength() const { return static_cast<int>(chain_.size()); }
    int SubfolderCount() const { return static_cast<int>(subfolders_.size()); }
    // The full path of the entry at `row`.
    std::u16string PathAt(int row) const;
    int DepthAt(int row) const;

private:
    std::vector<std::u16string> chain_;
    std::vector<std::u16string> subfolders_;
    std::vector<QString> chainShown_;
    std::vector<QString> subfoldersShown_;
    QIcon openIcon_, closedIcon_;
};

class FolderList : public DropListView {
    Q_OBJECT
public:
    explicit FolderList(QWidget* parent = nullptr);

    // Opens `folder`. Fails and keeps the current folder when it cannot be read.
    // Raises pathChanged when the open folder changed.
    platform::FsResult SetPath(const std::u16string& folder);
    const std::u16string& Path() const { return path_; }

    // Entries -ChainLength .. ListCount - 1, as described above.
    int ListCount() const { return model_->SubfolderCount(); }
    int ListIndex() const;
    void SetListIndex(int entry);
    std::u16string List(int entry) const;

    // Whether `path` names a folder that the list would show (not hidden, not system).
    static bool NamesListedFolder(const std::u16string& path);

signals:
    void pathChanged();
    // The user opened an entry (double click, Enter, Space) that could not be read; the
    // open folder stays, highlighted again.
    void openRefused(const std::u16string& folder, platform::FsResult why);
    // A single click (or a move of the highlight) on an entry.
    void entryClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int RowOf(int entry) const { return entry + model_->ChainLength(); }
    void OpenHighlighted();
    void ShowEntry(const QModelIndex& index);

    FolderListModel* model_;
    std::u16string path_;
    bool settingPath_ = false;
};

}  // namespace rivenor
