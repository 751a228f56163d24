/*
 * Sets the default locale and loads Qt's translations from the first folder that has them; it
 * needs the application object to exist already.
 */
#include "gui/widgets/japanese_qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace rivenor {

bool UseJapaneseQtTexts() {
    // This stays in force even when no translation is found and the result is false.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    // The application owns the translator, which has to live as long as it is installed.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // Qt's own folder first; a Windows build carries them beside the program.
    const QString folders[] = {
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
        QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
    for (const QString& folder : folders) {
        if (translator->load(QStringLiteral("qtbase_ja"), folder)) {
            return QCoreApplication::installTranslator(translator);
        }
    }
    delete translator;
    return false;
}

}  // namespace rivenor
