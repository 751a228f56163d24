#pragma once
// Places and sizes are designed in twips (1/1440 inch); on screen they follow the
// screen's logical resolution, 15 twips to a pixel at 96 dpi.

#include <QRect>
#include <QWidget>
#include <cmath>

namespace rivenor {

class Twips {
public:
    explicit Twips(qreal dpi = 96.0) : dpi_(dpi) {}
    qreal dpi() const { return dpi_; }
    int operator()(int twips) const { return static_cast<int>(std::lround(twips * dpi_ / 1440.0)); }
    QRect Rect(int x, int y, int width, int height) const {
        return QRect((*this)(x), (*this)(y), (*this)(width), (*this)(height));
    }

private:
    qreal dpi_;
};

// Creates a control of type T in `parent` with its design name and place.
template <class T>
T* PlaceControl(QWidget* parent, const QString& name, const QRect& place) {
    auto* control = new T(parent);
    control->setObjectName(name);
    control->setGeometry(place);
    return control;
}

// "Option2(3)" for member 3 of the control group Option2.
inline QString IndexedName(const char* group, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(group)).arg(index);
}

}  // namespace rivenor
