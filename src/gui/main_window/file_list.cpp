/*
 * Lists the files of one folder through a model that holds two parallel vectors, the exact names
 * and their display texts. SetPath and Refresh both go through Fill, which reads and sorts the
 * names before it touches the model. A successful fill resets the model, so row numbers and the
 * selection hold only until the next one.
 */
#include "gui/main_window/file_list.h"

#include <QItemSelectionModel>
#include <algorithm>

#include "gui/main_window/browser_paths.h"
#include "gui/widgets/qt_strings.h"
#include "platform/file_system.h"

namespace rivenor {

int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return shown_[row];
        case Qt::ToolTipRole:
            return NameToolTip(names_[row]);
        case kExactNameRole:
            return ToQString(names_[row]);
        default:
            return {};
    }
}

void FileListModel::SetNames(std::vector<std::u16string> names) {
    // Both vectors change inside the reset, so no view asks for a row while their lengths differ.
    beginResetModel();
    names_ = std::move(names);
    shown_.clear();
    shown_.reserve(names_.size());
    for (const auto& name : names_) shown_.push_back(DisplayName(name));
    endResetModel();
}

FileList::FileList(QWidget* parent) : DropListView(parent), model_(new FileListModel(this)) {
    setModel(model_);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

platform::FsResult FileList::SetPath(const std::u16string& folder) {
    const std::u16string path = TrimFolderPath(folder);
    const platform::FsResult filled = Fill(path);
    // Set only after a successful fill, so Path() and a later Refresh keep to the folder whose
    // names are shown.
    if (filled) path_ = path;
    return filled;
}

void FileList::Refresh() {
    // A folder that can no longer be read keeps the names last shown: there is nothing
    // better to show, and opening a folder is what reports why it cannot be read.
    (void)Fill(path_);
}

platform::FsResult FileList::Fill(const std::u16string& folder) {
    std::vector<std::u16string> names;
    // The names go into a local vector first; returning here leaves the model and its selection
    // untouched.
    if (const platform::FsResult listed = platform::ListNormalFiles(folder, u"*.*", names); !listed)
        return listed;
    SortListNames(names);
    setUpdatesEnabled(false);
    model_->SetNames(std::move(names));
    setUpdatesEnabled(true);
    return platform::FsResult::Success();
}

bool FileList::Selected(int index) const {
    return selectionModel()->isSelected(model_->index(index));
}

std::vector<bool> FileList::SelectedFlags() const {
    std::vector<bool> flags(static_cast<std::size_t>(ListCount()), false);
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        // Ranges include both ends: with 6 entries, a range from 2 to 4 sets flags 2, 3 and 4.
        for (int row = range.top(); row <= range.bottom() && row < ListCount(); ++row) {
            flags[static_cast<std::size_t>(row)] = true;
        }
    }
    return flags;
}

void FileList::SetSelected(int index, bool selected) {
    // Neither flag includes Clear, so the other rows keep their state.
    selectionModel()->select(model_->index(index), selected ? QItemSelectionModel::Select
                                                            : QItemSelectionModel::Deselect);
}

void FileList::SelectRows(const std::vector<int>& rows) {
    if (rows.empty()) return;
    std::vector<int> sorted(rows);
    std::sort(sorted.begin(), sorted.end());
    QItemSelection selection;
    for (std::size_t i = 0; i < sorted.size();) {
        // Gathers a run of neighbouring rows, letting duplicates through: {7, 3, 4, 4} sorts to 3,
        // 4, 4, 7 and gives the ranges 3 to 4 and 7 to 7.
        std::size_t end = i + 1;
        while (end < sorted.size() && sorted[end] <= sorted[end - 1] + 1) ++end;
        selection.select(model_->index(sorted[i]), model_->index(sorted[end - 1]));
        i = end;
    }
    selectionModel()->select(selection, QItemSelectionModel::Select);
    // The first row in the caller's order, not the lowest: 7 in the example above.
    scrollTo(model_->index(rows.front()));
}

}  // namespace rivenor
