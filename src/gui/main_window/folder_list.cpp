/*
 * Shows the open folder, its ancestors and its subfolders as one flat list that is drawn like a
 * tree. SetPath reads the folder, hands the chain and the sorted subfolder names to the model in
 * one reset, and then highlights the open folder. Callers count entries from the open folder at
 * -1, while the model counts rows from the root at 0; RowOf and ListIndex convert by the chain
 * length. Keys and double clicks meet in OpenHighlighted, which goes back through SetPath. The
 * settingPath_ flag keeps the highlight moves made by SetPath from being reported as clicks.
 */
#include "gui/main_window/folder_list.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>

#include "gui/main_window/browser_paths.h"
#include "gui/widgets/qt_strings.h"
#include "platform/file_system.h"

namespace rivenor {

namespace {

constexpr int kDepthRole = Qt::UserRole + 2;

// Shifts each entry right by its depth, as a tree would, while the list stays flat.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem shifted(option);
        // Only the left edge moves; the right edge stays, so a deeper entry is drawn in a narrower
        // rectangle.
        shifted.rect.setLeft(option.rect.left() + IndentOf(option, index));
        QStyledItemDelegate::paint(painter, shifted, index);
    }

    // The indent is part of the entry's width, so that the list scrolls sideways to it.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(IndentOf(option, index), 0);
    }

    // Painting, width and scrolling share this one formula so that they agree. With icons 16
    // pixels wide a level takes 16 * 2 / 3 + 2 = 12 pixels in integer arithmetic, so depth 3 is
    // shifted by 36.
    static int IndentOf(const QStyleOptionViewItem& option, const QModelIndex& index) {
        return (option.decorationSize.width() * 2 / 3 + 2) * index.data(kDepthRole).toInt();
    }
};

// Either bit alone is enough to leave a folder out.
constexpr std::uint32_t kNotListed = platform::kAttributeHidden | platform::kAttributeSystem;

}  // namespace

FolderListModel::FolderListModel(QObject* parent, QIcon openIcon, QIcon closedIcon)
    : QAbstractListModel(parent),
      openIcon_(std::move(openIcon)),
      closedIcon_(std::move(closedIcon)) {}

int FolderListModel::rowCount(const QModelIndex& parent) const {
    // The chain comes first: 3 chain folders and 4 subfolders make 7 rows, 0 to 2 for the chain
    // and 3 to 6 for the subfolders.
    return parent.isValid() ? 0 : ChainLength() + SubfolderCount();
}

QVariant FolderListModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    if (!index.isValid() || row >= rowCount()) return {};
    const bool inChain = row < ChainLength();
    switch (role) {
        case Qt::DisplayRole:
            return inChain ? chainShown_[static_cast<std::size_t>(row)]
                           : subfoldersShown_[static_cast<std::size_t>(row - ChainLength())];
        case Qt::ToolTipRole: {
            const std::u16string path = PathAt(row);
            // The text shows the full path, but the note is given the entry's own name, or the
            // whole path for a root.
            return WithDecomposedNote(DisplayName(path), IsRootPath(path) ? path : PathLeaf(path));
        }
        case Qt::DecorationRole:
            return inChain ? openIcon_ : closedIcon_;
        case kExactNameRole:
            return ToQString(PathAt(row));
        case kDepthRole:
            return DepthAt(row);
        default:
            return {};
    }
}

void FolderListModel::SetEntries(std::vector<std::u16string> chain,
                                 std::vector<std::u16string> subfolders) {
    beginResetModel();
    chain_ = std::move(chain);
    subfolders_ = std::move(subfolders);
    chainShown_.clear();
    subfoldersShown_.clear();
    chainShown_.reserve(chain_.size());
    subfoldersShown_.reserve(subfolders_.size());
    for (const auto& path : chain_) {
        // Chain entries are full paths, so their last part is cut out for display; subfolders are
        // bare names already.
        chainShown_.push_back(DisplayName(IsRootPath(path) ? path : PathLeaf(path)));
    }
    for (const auto& name : subfolders_) subfoldersShown_.push_back(DisplayName(name));
    endResetModel();
}

// The row must be within rowCount(), as nothing is checked here. With the chain "/", "/home" and
// the subfolders "a", "b", row 3 joins the last chain folder and "b" to "/home/b".
std::u16string FolderListModel::PathAt(int row) const {
    if (row < ChainLength()) return chain_[static_cast<std::size_t>(row)];
    return ChildPath(chain_.back(), subfolders_[static_cast<std::size_t>(row - ChainLength())]);
}

// With a chain of 3, rows 0 to 2 have depths 0 to 2 and the subfolders, from row 3 on, all have
// depth 3, one level below the open folder.
int FolderListModel::DepthAt(int row) const { return std::min(row, ChainLength()); }

FolderList::FolderList(QWidget* parent)
    : DropListView(parent),
      model_(new FolderListModel(this, style()->standardIcon(QStyle::SP_DirOpenIcon),
                                 style()->standardIcon(QStyle::SP_DirClosedIcon))) {
    setModel(model_);
    // The view does not take ownership of a delegate, so the parent given here is what deletes it.
    setItemDelegate(new IndentDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Deep folders are indented past the list's width: the list scrolls sideways, and
    // every entry is as wide as its own name.
    setUniformItemSizes(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Connected after setModel, which gives the view a new selection model; a connection made
    // earlier would be to the old one.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!settingPath_) emit entryClicked();
    });
}

platform::FsResult FolderList::SetPath(const std::u16string& folder) {
    const std::u16string path = TrimFolderPath(folder);
    if (path.empty()) return platform::FsResult::Failure(-1);
    std::vector<std::u16string> subfolders;
    const auto listed = platform::EnumerateFolder(path, [&](std::u16string_view name,
                                                            std::uint32_t attributes) {
        if ((attributes & platform::kAttributeDirectory) != 0 && (attributes & kNotListed) == 0) {
            subfolders.emplace_back(name);
        }
    });
    // Nothing has been changed up to here, so a folder that cannot be read leaves the list, path_
    // and the highlight as they were.
    if (!listed) return listed;
    SortListNames(subfolders);
    // Compared before path_ is overwritten. Opening the same folder again still reloads its
    // entries, but without pathChanged.
    const bool changed = path != path_;
    settingPath_ = true;
    setUpdatesEnabled(false);
    model_->SetEntries(FolderChain(path), std::move(subfolders));
    path_ = path;
    SetListIndex(-1);
    setUpdatesEnabled(true);
    // Cleared before the signal, so a receiver finds the new list complete and its own highlight
    // moves are reported as usual.
    settingPath_ = false;
    if (changed) emit pathChanged();
    return platform::FsResult::Success();
}

int FolderList::ListIndex() const {
    const QModelIndex current = currentIndex();
    // Gives -1 both for the open folder and when no entry is current.
    return current.isValid() ? current.row() - model_->ChainLength() : -1;
}

void FolderList::SetListIndex(int entry) {
    const QModelIndex index = model_->index(RowOf(entry));
    // An entry outside the list gives an invalid index and leaves the highlight alone.
    if (!index.isValid()) return;
    setCurrentIndex(index);
    ShowEntry(index);
}

// Scrolls the entry into view, sideways too: its whole name where the list is wide
// enough, else from the start of its name.
void FolderList::ShowEntry(const QModelIndex& index) {
    scrollTo(index);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int nameStart = IndentDelegate::IndentOf(option, index);
    const int nameEnd = itemDelegate()->sizeHint(option, index).width();
    // In a viewport 200 wide, a name from 60 to 230 scrolls to 30, which shows its end; one from
    // 60 to 300 would need 100, so it stops at 60, the start of the name.
    horizontalScrollBar()->setValue(
        std::min(nameStart, std::max(0, nameEnd - viewport()->width())));
}

// A list made larger or smaller keeps the open folder in view.
void FolderList::resizeEvent(QResizeEvent* event) {
    DropListView::resizeEvent(event);
    // Before the first folder is opened the chain is empty and this is row -1, an invalid index.
    const QModelIndex open = model_->index(RowOf(-1));
    if (open.isValid()) ShowEntry(open);
}

std::u16string FolderList::List(int entry) const {
    const int row = RowOf(entry);
    if (row < 0 || row >= model_->rowCount()) return {};
    return model_->PathAt(row);
}

bool FolderList::NamesListedFolder(const std::u16string& path) {
    const std::u16string folder = TrimFolderPath(path);
    // A root has no parent whose listing could hold it, so the file system is asked directly.
    if (IsRootPath(folder)) return platform::IsFolder(folder);
    const std::u16string parent = RemoveFileSpec(folder);
    const std::u16string name = PathLeaf(folder);
    if (parent.empty() || name.empty()) return false;
    // The attributes come from the parent's listing, as the list itself would see them.
    // A parent that cannot be listed names nothing: `found` stays false.
    bool found = false;
    (void)platform::EnumerateFolder(
        parent, [&](std::u16string_view entry, std::uint32_t attributes) {
            // The names must be equal exactly; a spelling that differs only in case does not
            // match.
            if (!found && entry == name) {
                found = (attributes & platform::kAttributeDirectory) != 0 &&
                        (attributes & kNotListed) == 0;
            }
        });
    return found;
}

void FolderList::OpenHighlighted() {
    const std::u16string folder = List(ListIndex());
    if (folder.empty()) return;
    const platform::FsResult opened = SetPath(folder);
    if (opened) return;
    // SetPath failed before setting settingPath_, so if this moves the highlight, entryClicked is
    // raised ahead of openRefused.
    SetListIndex(-1);
    emit openRefused(folder, opened);
}

// Enter and Space open the highlighted entry; the key still goes on to the list.
void FolderList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        OpenHighlighted();
    }
    DropListView::keyPressEvent(event);
}

void FolderList::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) {
        // OpenHighlighted works on the current entry, so the one under the mouse must become
        // current first. A successful open resets the model, and the index must not be used after
        // it.
        setCurrentIndex(index);
        OpenHighlighted();
        event->accept();
        return;
    }
    DropListView::mouseDoubleClickEvent(event);
}

}  // namespace rivenor
