/*
 * Turns drops on a list into a signal carrying local paths, and sorts names for such lists. Drag
 * events pass on a cheap test for URLs, and DroppedPaths picks out the local ones only at the
 * drop. The view never changes its own model on a drop; whoever receives pathsDropped does that.
 */
#include "gui/widgets/drop_list_view.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <algorithm>

#include "common/strings.h"
#include "gui/widgets/design_fonts.h"
#include "gui/widgets/qt_strings.h"

namespace rivenor {

DropListView::DropListView(QWidget* parent) : QListView(parent) {
    setFont(NameListFont());
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(false);
    // Lets the view measure one row and reuse its size for the rest, which keeps long lists fast;
    // rows must therefore share one height.
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// Keeps the order of the URLs; null data or data without URLs gives an empty list.
std::vector<std::u16string> DropListView::DroppedPaths(const QMimeData* data) {
    std::vector<std::u16string> paths;
    if (data == nullptr || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        if (auto path = LocalPathFromUrl(url)) paths.push_back(std::move(*path));
    }
    return paths;
}

// Drops usually reach the viewport; one sent to the view itself is taken the same way.
bool DropListView::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
            dragEnterEvent(static_cast<QDragEnterEvent*>(event));
            return true;
        case QEvent::DragMove:
            dragMoveEvent(static_cast<QDragMoveEvent*>(event));
            return true;
        case QEvent::Drop:
            dropEvent(static_cast<QDropEvent*>(event));
            return true;
        default:
            return QListView::event(event);
    }
}

void DropListView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void DropListView::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void DropListView::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The list can be empty: web links alone pass the URL test but yield no local path, so
    // receivers must cope with that.
    emit pathsDropped(DroppedPaths(event->mimeData()));
}

// Sorts folded keys that point back into `names`, which must not be resized or changed until the
// sort is over. For "b", "a", "A" the result is "A", "a", "b": the two keys for "a" tie, and the
// code units 0x41 and 0x61 decide.
void SortListNames(std::vector<std::u16string>& names) {
    struct Keyed {
        std::u16string folded;
        std::u16string* name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(names.size());
    for (std::u16string& name : names) keyed.push_back({ListNameKey(name), &name});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.folded != b.folded) return a.folded < b.folded;
        return *a.name < *b.name;
    });
    std::vector<std::u16string> sorted;
    sorted.reserve(names.size());
    // The names are moved out only now, as the comparison above still read them through the
    // pointers.
    for (Keyed& k : keyed) sorted.push_back(std::move(*k.name));
    names = std::move(sorted);
}

}  // namespace rivenor
