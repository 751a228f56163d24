#pragma once
// Qt's own texts (standard dialogs, context menus, the calendar) in Japanese, like the
// program's own, whatever the user's locale.

namespace rivenor {

// Makes Japanese the default locale (the dates and numbers that Qt's dialogs show) and
// installs Qt's Japanese translations on the running application. Returns false when
// the translations are not installed; Qt's words then stay in English.
bool UseJapaneseQtTexts();

}  // namespace rivenor
