#pragma once
// Places and sizes are designed in twips (1/1440 inch); on screen they follow the
// screen's logical resolution, 15 twips to a pixel at 96 dpi.

#include <QPoint>
#include <QRect>
#include <QString>
#include <cmath>

namespace rivenor {

class Twips {
public:
    explicit Twips(qreal dpi = 96.0) : dpi_(dpi) {}
    qreal dpi() const { return dpi_; }
    int operator()(int twips) const { return static_cast<int>(std::lround(twips * dpi_ / 1440.0)); }
    QPoint Point(int x, int y) const { return QPoint((*this)(x), (*this)(y)); }
    QRect Rect(int x, int y, int width, int height) const {
        return QRect((*this)(x), (*this)(y), (*this)(width), (*this)(height));
    }

private:
    qreal dpi_;
};

// "Option2(3)" for member 3 of the control group Option2.
inline QString IndexedName(const char* group, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(group)).arg(index);
}

}  // namespace rivenor
