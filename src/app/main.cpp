// The program starts with its main window; it reads no command line.
//
// RIVENOR_SCREENSHOT=/path/prefix is a switch for set-up checks: the window is shown,
// each page is saved as prefix-page0.png and prefix-page1.png, and the program ends.

#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "app/form1.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("rivenor"));
    QApplication::setDesktopFileName(QStringLiteral("rivenor"));

    rivenor::Form1Options options;
    // The list-up window (Form2) is opened here once it exists:
    // options.openListUp = [](rivenor::Form1& form) { ... exec() over `form` ... };
    rivenor::Form1 form(std::move(options));
    form.Start();

    const QString screenshots = qEnvironmentVariable("RIVENOR_SCREENSHOT");
    if (!screenshots.isEmpty()) {
        QTimer::singleShot(300, &form, [&form, &screenshots] {
            const QStringList written = form.SaveScreenshots(screenshots);
            for (const QString& file : written) std::printf("%s\n", qPrintable(file));
            std::fflush(stdout);
            form.close();
            if (written.size() != 2) QCoreApplication::exit(1);
        });
    }
    return app.exec();
}
