#pragma once
// Check box values as the settings and the engines count them: 0 unchecked, 1 checked,
// 2 greyed.

#include <QCheckBox>
#include <cstdint>

namespace rivenor {

inline std::int16_t CheckValue(const QCheckBox* box) {
    switch (box->checkState()) {
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
        default:
            return 0;
    }
}

inline void SetCheckValue(QCheckBox* box, int value) {
    if (value == 2) box->setTristate(true);
    box->setCheckState(value == 1   ? Qt::Checked
                       : value == 2 ? Qt::PartiallyChecked
                                    : Qt::Unchecked);
}

}  // namespace rivenor
