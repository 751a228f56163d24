#pragma once
// The main window made larger than its design: Drive1, Dir1 and File1 take the extra
// room (the width shared between the two columns, the height to both lists), and
// everything below the lists keeps its design place under them.

#include <QObject>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace rivenor {

class BrowserGrowth : public QObject {
    Q_OBJECT
public:
    // Takes the places of the client's controls as they are now as the design.
    explicit BrowserGrowth(QWidget* client);

    // The design's size, with the room below that the file-name page takes now.
    QSize DesignSize() const { return design_ + QSize(0, extraRoom_); }
    int ExtraRoom() const { return extraRoom_; }
    // `taller` (the pages) grow by `room` pixels in height; the window grows by as much.
    void SetExtraRoom(int room, std::vector<QWidget*> taller);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Part { LeftTop, LeftList, RightList, Below };
    struct Placed {
        QWidget* control;
        QRect design;
        Part part;
    };
    void Arrange(QSize size) const;

    QWidget* client_;
    QSize design_;
    std::vector<Placed> placed_;
    int extraRoom_ = 0;
    std::vector<QWidget*> taller_;
};

}  // namespace rivenor
