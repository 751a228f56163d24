#pragma once
// Qt's own texts (standard dialogs, context menus, the calendar) in Japanese, like the
// program's own, whatever the user's locale.

namespace rivenor {

// Loads Qt's Japanese translations and installs them on the running application.
// Returns false when they are not installed; Qt's texts then stay in English.
bool InstallJapaneseQtTranslations();

}  // namespace rivenor
