/*
 * A list view that takes drops but starts no drags: it accepts data carrying URLs, turns them into
 * local paths and hands these out through pathsDropped, leaving its own model alone. Drag enter
 * and move decide whether a drop may follow, and the drop checks the data again. The name
 * comparison at the end does not depend on the view.
 */
#include "app/drop_list_view.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <algorithm>

#include "app/qt_strings.h"
#include "common/strings.h"

namespace rivenor {

DropListView::DropListView(QWidget* parent) : QListView(parent) {
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(false);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

std::vector<std::u16string> DropListView::DroppedPaths(const QMimeData* data) {
    std::vector<std::u16string> paths;
    if (data == nullptr || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        // URLs without a local path are left out, so the result can be shorter than the drop, or
        // empty.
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

// Answers without the base class, which would ask the model whether it can take the data.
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
    emit pathsDropped(DroppedPaths(event->mimeData()));
}

bool ListNameLess(std::u16string_view a, std::u16string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t fa = FoldCase(a[i]);
        const char16_t fb = FoldCase(b[i]);
        if (fa != fb) return fa < fb;
    }
    // The folded texts agree as far as the shorter name goes, so that one comes first. At equal
    // length the raw code units decide, which leaves only identical names equivalent and the order
    // of the others fixed.
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

}  // namespace rivenor
