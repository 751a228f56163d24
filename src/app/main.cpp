// The program starts with its main window, on the folder or files of its command line.
// The command line is read before the application object exists, so that --help and
// --version print without a display.
//
// RIVENOR_SCREENSHOT=/path/prefix is a switch for set-up checks: the window is shown,
// each page is saved as prefix-page0.png and prefix-page1.png, the list-up window as
// prefix-listup.png, and the program ends. RIVENOR_SELF_CHECK=1 prints the report of
// app/self_check.h instead.

#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "app/self_check.h"
#include "gui/list_up/list_up_window.h"
#include "gui/main_window/browser_panel.h"
#include "gui/main_window/command_line.h"
#include "gui/main_window/file_list.h"
#include "gui/main_window/form1.h"
#include "platform/process.h"

int main(int argc, char* argv[]) {
    const rivenor::CommandLine commandLine = rivenor::ParseCommandLine(
        rivenor::ProgramArguments(argc, argv), rivenor::platform::CurrentFolder());
    if (commandLine.action != rivenor::CommandLineAction::Start) {
        const bool failed = commandLine.action == rivenor::CommandLineAction::Error;
        std::fputs(commandLine.output.toUtf8().constData(), failed ? stderr : stdout);
        return failed ? 2 : 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("rivenor"));
    // Matches the installed desktop entry, so that the desktop groups the window under it.
    QApplication::setDesktopFileName(QStringLiteral("io.github.rivenor.Rivenor"));

    const rivenor::StartRequest& start = commandLine.start;
    rivenor::Form1Options options;
    options.openListUp = rivenor::ShowListUpWindow;
    options.startFolder = start.folder;
    options.startFiles = start.files;
    options.unreadableStart = start.unreadable;
    options.startOnTimestampPage = start.timestampPage;
    options.openListUpAtStart = start.listUp;
    rivenor::Form1 form(std::move(options));
    form.Start();

    const QString screenshots = qEnvironmentVariable("RIVENOR_SCREENSHOT");
    if (!screenshots.isEmpty()) {
        QTimer::singleShot(300, &form, [&form, &screenshots] {
            QStringList written = form.SaveScreenshots(screenshots);
            const QString listUp = screenshots + QStringLiteral("-listup.png");
            const std::u16string folder = form.Browser().File1()->Path();
            if (rivenor::SaveListUpScreenshot(folder, &form, listUp)) written << listUp;
            for (const QString& file : written) std::printf("%s\n", qPrintable(file));
            std::fflush(stdout);
            form.close();
            if (written.size() != 3) QCoreApplication::exit(1);
        });
    }
    if (qEnvironmentVariableIsSet("RIVENOR_SELF_CHECK")) {
        QTimer::singleShot(300, &form, [&form] {
            std::fputs(rivenor::SelfCheckReport(form).toUtf8().constData(), stdout);
            std::fflush(stdout);
            form.close();
        });
    }
    return app.exec();
}
