#pragma once
// Switches every control of a window on or off at once, sparing up to three controls
// named by their design name. Menu items count as controls; separators stay as they are.

#include <QString>

class QWidget;

namespace rivenor {

void SetControlsEnabled(QWidget* window, bool enabled, const QString& keep1 = {},
                        const QString& keep2 = {}, const QString& keep3 = {});

}  // namespace rivenor
