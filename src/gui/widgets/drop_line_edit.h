#pragma once
// A text box that takes files and folders dropped from a file manager and hands on their
// full paths. Drops of anything but local paths are refused, so a drag of plain text
// cannot slip a half-path into the box.

#include <QLineEdit>
#include <string>
#include <vector>

namespace rivenor {

class DropLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DropLineEdit(QWidget* parent = nullptr);

signals:
    void pathsDropped(const std::vector<std::u16string>& paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

}  // namespace rivenor
