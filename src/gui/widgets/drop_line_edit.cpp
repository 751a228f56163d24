/*
 * Takes a drag only while it carries at least one local path, and on the drop emits those paths
 * without touching the box's text itself.
 */
#include "gui/widgets/drop_line_edit.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include "gui/widgets/drop_list_view.h"

namespace rivenor {

namespace {

bool CarriesPaths(const QMimeData* data) { return !DropListView::DroppedPaths(data).empty(); }

}  // namespace

DropLineEdit::DropLineEdit(QWidget* parent) : QLineEdit(parent) { setAcceptDrops(true); }

void DropLineEdit::dragEnterEvent(QDragEnterEvent* event) {
    if (CarriesPaths(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

// QLineEdit's own handler would accept plain text here, so the test is repeated for each move.
void DropLineEdit::dragMoveEvent(QDragMoveEvent* event) {
    if (CarriesPaths(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void DropLineEdit::dropEvent(QDropEvent* event) {
    std::vector<std::u16string> paths = DropListView::DroppedPaths(event->mimeData());
    // One local path is enough: a file dropped together with a web link hands on just the file.
    if (paths.empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit pathsDropped(paths);
}

}  // namespace rivenor
