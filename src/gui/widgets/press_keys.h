#pragma once
// Keys for controls whose design captions carry no access key: a key that focuses and
// presses the control, as an access key would, with the caption left as designed.

#include <QAbstractButton>
#include <QKeySequence>

namespace rivenor {

// `keys` focuses `button` and presses it (checks an option button, toggles a check
// box) while it is enabled and shown. Its tooltip names the key, unless it has one.
void AddPressKey(QAbstractButton* button, const QKeySequence& keys);

}  // namespace rivenor
