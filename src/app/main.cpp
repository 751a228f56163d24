// The program starts with its main window, on the folder or files of its command line.
// The command line is read before the application object exists, so that --help and
// --version print without a display; without one, the start says so and fails.
//
// RIVENOR_SCREENSHOT=/path/prefix is a switch for set-up checks and the user guide: the
// window is shown, photographed as app/screenshot_tour.h says, and the program ends.
// RIVENOR_SELF_CHECK=1 prints the report of app/self_check.h instead.

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/screenshot_tour.h"
#include "app/self_check.h"
#include "gui/list_up/list_up_window.h"
#include "gui/main_window/browser_panel.h"
#include "gui/main_window/command_line.h"
#include "gui/main_window/file_list.h"
#include "gui/main_window/form1.h"
#include "gui/widgets/japanese_qt_texts.h"
#include "gui/widgets/termination.h"
#include "platform/process.h"
#include "timestamp/times_undo.h"

namespace {

// Qt ends the process (abort) when no platform plugin can reach a screen. While the
// application object is made, its messages are held back: a fatal one becomes the
// program's own message and exit status, the others are passed on once it is made.
QtMessageHandler previousHandler = nullptr;
std::vector<std::pair<QtMsgType, QString>>* heldMessages = nullptr;

void HoldStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::fputs("画面に接続出来ないため、起動出来ません。\n", stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (heldMessages == nullptr) {
        previousHandler(type, context, text);
        return;
    }
    heldMessages->emplace_back(type, text);
}

std::unique_ptr<QApplication> MakeApplication(int& argc, char* argv[]) {
    std::vector<std::pair<QtMsgType, QString>> held;
    heldMessages = &held;
    previousHandler = qInstallMessageHandler(HoldStartMessage);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previousHandler);
    heldMessages = nullptr;
    for (const auto& [type, text] : held) previousHandler(type, QMessageLogContext(), text);
    return app;
}

}  // namespace

int main(int argc, char* argv[]) {
    const rivenor::CommandLine commandLine = rivenor::ParseCommandLine(
        rivenor::ProgramArguments(argc, argv), rivenor::platform::CurrentFolder());
    if (commandLine.action != rivenor::CommandLineAction::Start) {
        const bool failed = commandLine.action == rivenor::CommandLineAction::Error;
        std::fputs(commandLine.output.toUtf8().constData(), failed ? stderr : stdout);
        return failed ? 2 : 0;
    }

    const std::unique_ptr<QApplication> app = MakeApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("rivenor"));
    // Matches the installed desktop entry, so that the desktop groups the window under it.
    QApplication::setDesktopFileName(QStringLiteral("io.github.rivenor.Rivenor"));
    rivenor::UseJapaneseQtTexts();
    // The history's undo and redo take timestamp batches too.
    rivenor::RegisterTimesHistory();
    rivenor::UseScreenshotPalette();
    // SIGTERM or SIGHUP closes the window as the user would: a run stops first.
    rivenor::CloseWindowsOnTermination();

    const rivenor::StartRequest& start = commandLine.start;
    rivenor::Form1Options options;
    options.openListUp = rivenor::ShowListUpWindow;
    options.startFolder = start.folder;
    options.startFiles = start.files;
    options.startNotice = rivenor::StartPathsMessage(start);
    options.startOnTimestampPage = start.timestampPage;
    options.openListUpAtStart = start.listUp;
    rivenor::Form1 form(std::move(options));
    form.Start();

    const QString screenshots = qEnvironmentVariable("RIVENOR_SCREENSHOT");
    if (!screenshots.isEmpty()) {
        QTimer::singleShot(300, &form, [&form, &screenshots] {
            const QStringList written = rivenor::SaveScreenshotTour(form, screenshots);
            for (const QString& file : written) std::printf("%s\n", qPrintable(file));
            std::fflush(stdout);
            form.close();
            if (written.size() != rivenor::ScreenshotNames().size()) QCoreApplication::exit(1);
        });
    }
    if (qEnvironmentVariableIsSet("RIVENOR_SELF_CHECK")) {
        QTimer::singleShot(300, &form, [&form] {
            std::fputs(rivenor::SelfCheckReport(form).toUtf8().constData(), stdout);
            std::fflush(stdout);
            form.close();
        });
    }
    return QApplication::exec();
}
