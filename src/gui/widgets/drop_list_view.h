#pragma once
// A list view that takes files and folders dropped from a file manager and hands them
// on as full paths, in the order the drop source gives them.

#include <QListView>
#include <string>
#include <vector>

class QMimeData;

namespace rivenor {

class DropListView : public QListView {
    Q_OBJECT
public:
    explicit DropListView(QWidget* parent = nullptr);

    // The local paths carried by a drop; URLs of other kinds are left out.
    static std::vector<std::u16string> DroppedPaths(const QMimeData* data);

signals:
    void pathsDropped(const std::vector<std::u16string>& paths);

protected:
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// Sorts names as the lists show them: ignoring case first, then by code unit, so the
// order is total and the same on every run. Each name is folded once, not at every
// comparison.
void SortListNames(std::vector<std::u16string>& names);

// The exact name or path of an entry, byte escapes included.
inline constexpr int kExactNameRole = Qt::UserRole + 1;

}  // namespace rivenor
