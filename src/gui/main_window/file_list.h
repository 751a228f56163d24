#pragma once
// File1: the names of the files of one folder (no folders, no hidden or system files),
// sorted, with extended selection. Each entry shows its name readably and keeps the
// exact name, byte-escapes included, in kExactNameRole; the tooltip of a decomposed (NFD)
// name says so, as it looks like its composed twin.

#include <QAbstractListModel>
#include <string>
#include <vector>

#include "gui/widgets/drop_list_view.h"
#include "platform/fs_result.h"

namespace rivenor {

class FileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void SetNames(std::vector<std::u16string> names);
    const std::u16string& NameAt(int row) const { return names_[static_cast<std::size_t>(row)]; }
    int Count() const { return static_cast<int>(names_.size()); }

private:
    std::vector<std::u16string> names_;
    std::vector<QString> shown_;
};

class FileList : public DropListView {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent = nullptr);

    // Lists `folder`; fails and keeps the current list when it cannot be read.
    platform::FsResult SetPath(const std::u16string& folder);
    const std::u16string& Path() const { return path_; }
    // Reads the folder again; the selection is cleared.
    void Refresh();

    int ListCount() const { return model_->Count(); }
    const std::u16string& List(int index) const { return model_->NameAt(index); }
    bool Selected(int index) const;
    // The selected flag of every entry, in list order.
    std::vector<bool> SelectedFlags() const;
    void SetSelected(int index, bool selected);
    // Adds the entries to the selection in one step and scrolls to the first of them.
    void SelectRows(const std::vector<int>& rows);

private:
    platform::FsResult Fill(const std::u16string& folder);

    FileListModel* model_;
    std::u16string path_;
};

}  // namespace rivenor
