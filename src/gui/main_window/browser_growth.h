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

    QSize DesignSize() const { return design_; }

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
};

}  // namespace rivenor
