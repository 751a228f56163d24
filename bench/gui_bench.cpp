// rivenor_gui_bench: how long the main window takes to fill File1 and Dir1 from big
// folders, under Qt's offscreen platform, and how long a start with thousands of file
// arguments takes to the painted window. Absolute times, goals: each fill under 0.2 s, the
// start under 0.5 s.
//
//   rivenor_gui_bench [--smoke] [--rounds N]

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/strings.h"
#include "fixtures.h"
#include "gui/main_window/browser_panel.h"
#include "gui/main_window/command_line.h"
#include "gui/main_window/file_list.h"
#include "gui/main_window/folder_list.h"
#include "gui/main_window/form1.h"
#include "gui/preview/preview_window.h"
#include "measure.h"
#include "rename/rename_preview.h"

namespace {

using rivenor::bench::Grouped;

constexpr double kGoalSeconds = 0.2;
constexpr double kStartGoalSeconds = 0.5;
constexpr double kPreviewGoalSeconds = 0.05;

struct Case {
    std::string title;
    std::function<void(const std::string& folder)> open;
    std::string folder;
    std::function<std::string()> check;  // what is wrong after the fill, or ""
};

// Opens the case's folder after a small one, so every fill is a real one, and times it
// up to the painted window.
double TimeFill(QWidget& window, const Case& c, const std::string& away) {
    c.open(away);
    QCoreApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    c.open(c.folder);
    QCoreApplication::processEvents();
    window.repaint();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// `rivenor folder/*` as a shell passes it: the command line read, the window built on the
// folder with every file selected, shown and painted. Says what is wrong in `wrong`.
double TimeStartWithFiles(const std::string& folder, const std::vector<std::string>& names,
                          const std::u16string& settings, std::string& wrong) {
    QStringList arguments{QStringLiteral("rivenor")};
    for (const std::string& name : names) arguments << QString::fromStdString(folder + "/" + name);
    const auto start = std::chrono::steady_clock::now();
    const rivenor::CommandLine line = rivenor::ParseCommandLine(arguments, u"/");
    rivenor::Form1Options options;
    options.settingsPath = settings;
    options.startFolder = line.start.folder;
    options.startFiles = line.start.files;
    options.startNotice = rivenor::StartPathsMessage(line.start);
    rivenor::Form1 form(std::move(options));
    form.Start();
    QCoreApplication::processEvents();
    form.repaint();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int selected = 0;
    for (const bool flag : form.Browser().FileView()->SelectedFlags()) selected += flag ? 1 : 0;
    if (selected != static_cast<int>(names.size()))
        wrong = "File1 selects " + Grouped(selected) + " names";
    form.close();
    return seconds;
}

// What the open preview costs after one keystroke in Text1 (rule 1, `count` files): from
// the key to the rows shown again and painted, the pause that waits for the next key
// included. The preview is opened by MNU_Preview on a main window of its own; the first
// key warms the caches. Says what is wrong in `wrong`.
std::vector<double> TimeLiveKeystrokes(const std::string& folder, int count, int rounds,
                                       const std::u16string& settings, std::string& wrong) {
    rivenor::Form1Options options;
    options.settingsPath = settings;
    options.startFolder = rivenor::DecodeUtf8Escaped(folder);
    rivenor::Form1 form(std::move(options));
    form.Start();
    QCoreApplication::processEvents();
    form.findChild<QRadioButton*>(QStringLiteral("Option2(1)"))->click();
    auto* text1 = form.findChild<QLineEdit*>(QStringLiteral("Text1"));
    text1->setText(QStringLiteral("n"));
    std::vector<double> seconds;
    QTimer::singleShot(0, &form, [&] {
        rivenor::PreviewWindow* window = nullptr;
        for (auto* shown : form.findChildren<rivenor::PreviewWindow*>()) {
            if (shown->isVisible()) window = shown;
        }
        if (window == nullptr) {
            wrong = "no preview opened";
            return;
        }
        bool updated = false;
        QObject::connect(window->Model(), &QAbstractItemModel::modelReset, window,
                         [&updated] { updated = true; });
        QString typed = text1->text();
        for (int r = 0; r < rounds + 1 && wrong.empty(); ++r) {
            const QChar key(u'a' + r % 26);
            typed += key;
            updated = false;
            const auto start = std::chrono::steady_clock::now();
            text1->insert(key);  // as the key typed at the end of the text
            while (!updated) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            window->repaint();
            const double took =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (r > 0) seconds.push_back(took);
            const QString first =
                window->Model()->index(0, rivenor::PreviewModel::kNewName).data().toString();
            if (window->Model()->rowCount() != count)
                wrong = "the preview shows " + Grouped(window->Model()->rowCount()) + " rows";
            else if (!first.startsWith(typed))
                wrong = "the first new name is " + first.toStdString();
        }
        window->reject();
    });
    form.findChild<QAction*>(QStringLiteral("MNU_Preview"))->trigger();
    form.close();
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    bool smoke = false;
    int rounds = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) {
            smoke = true;
        } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: rivenor_gui_bench [--smoke] [--rounds N]\n");
            return 64;
        }
    }
    if (rounds < 1) rounds = smoke ? 2 : 7;
    const int fileCount = smoke ? 300 : 50000;  // past the old 16-bit cap of the list
    const int folderCount = smoke ? 100 : 10000;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    rivenor::bench::ScratchFolder scratch(false);
    // Nothing of the window's own data goes to the user's folders.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(scratch.path() + "/user-data"));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(scratch.path() + "/config"));
    const std::string files = scratch.path() + "/files";
    const std::string folders = scratch.path() + "/folders";
    const std::string away = scratch.path() + "/away";
    rivenor::bench::MakeFlatFolder(files, fileCount);
    const int argumentCount = smoke ? 300 : 10000;
    const std::string given = scratch.path() + "/given";
    const std::vector<std::string> givenNames =
        rivenor::bench::MakeFlatFolder(given, argumentCount);
    rivenor::bench::MakeTree(folders, folderCount, 0);
    rivenor::bench::MakeFlatFolder(away, 1);
    // As a folder nobody is writing to: one written to in the last seconds is listed again
    // for every key.
    const int previewCount = smoke ? 300 : 30000;
    const std::string previewFolder = scratch.path() + "/preview";
    rivenor::bench::MakeFlatFolder(previewFolder, previewCount);
    std::filesystem::last_write_time(
        previewFolder, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));

    rivenor::Form1Options options;
    options.settingsPath = rivenor::DecodeUtf8Escaped(scratch.path() + "/rivenor.ini");
    options.startFolder = rivenor::DecodeUtf8Escaped(away);
    rivenor::Form1 form(std::move(options));
    form.Start();
    QCoreApplication::processEvents();
    rivenor::FileList& fileView = *form.Browser().FileView();
    rivenor::FolderList& folderView = *form.Browser().FolderView();
    auto path16 = [](const std::string& path) { return rivenor::DecodeUtf8Escaped(path); };
    auto file1Holds = [&fileView](int count) {
        return [&fileView, count] {
            return fileView.ListCount() == count
                       ? std::string()
                       : "File1 holds " + Grouped(fileView.ListCount()) + " names";
        };
    };

    // Each case's check below tells whether the list was read.
    const std::vector<Case> cases = {
        {"File1.Path := folder of " + Grouped(fileCount) + " files",
         [&](const std::string& f) { (void)fileView.SetPath(path16(f)); }, files,
         file1Holds(fileCount)},
        {"Dir1.Path := folder of " + Grouped(folderCount) + " subfolders",
         [&](const std::string& f) { (void)folderView.SetPath(path16(f)); }, folders,
         [&folderView, folderCount] {
             return folderView.ListCount() == folderCount
                        ? std::string()
                        : "Dir1 holds " + Grouped(folderView.ListCount()) + " subfolders";
         }},
        {"Dir1.Path := folder of " + Grouped(fileCount) + " files, File1 follows",
         [&](const std::string& f) { (void)folderView.SetPath(path16(f)); }, files,
         file1Holds(fileCount)},
    };

    std::printf("Window fills (rivenor_gui_bench, Qt %s platform), median of %d\n",
                qPrintable(QGuiApplication::platformName()), rounds);
    bool allMet = true, allRan = true;
    for (const Case& c : cases) {
        std::vector<double> seconds;
        std::string wrong;
        for (int r = 0; r < rounds && wrong.empty(); ++r) {
            seconds.push_back(TimeFill(form, c, away));
            wrong = c.check();
        }
        const double median = rivenor::bench::Median(seconds);
        const bool met = wrong.empty() && median < kGoalSeconds;
        allMet = allMet && met;
        allRan = allRan && wrong.empty();
        std::printf("  %-52s %8.3f s  goal < %.2f s  %s%s\n", c.title.c_str(), median, kGoalSeconds,
                    met ? "met" : "NOT met", wrong.empty() ? "" : ("; wrong: " + wrong).c_str());
    }
    form.close();

    std::vector<double> startSeconds;
    std::string startWrong;
    for (int r = 0; r < rounds && startWrong.empty(); ++r) {
        startSeconds.push_back(TimeStartWithFiles(
            given, givenNames, path16(scratch.path() + "/start.ini"), startWrong));
    }
    const double startMedian = rivenor::bench::Median(startSeconds);
    const bool startMet = startWrong.empty() && startMedian < kStartGoalSeconds;
    allRan = allRan && startWrong.empty();
    std::printf("  %-52s %8.3f s  goal < %.2f s  %s%s\n",
                ("start with " + Grouped(argumentCount) + " file arguments").c_str(), startMedian,
                kStartGoalSeconds, startMet ? "met" : "NOT met",
                startWrong.empty() ? "" : ("; wrong: " + startWrong).c_str());
    // The preview redone for one more character typed, each round another text.
    std::string previewWrong;
    const std::vector<double> previewSeconds =
        TimeLiveKeystrokes(previewFolder, previewCount, smoke ? rounds : 3 * rounds,
                           path16(scratch.path() + "/preview.ini"), previewWrong);
    const double previewMedian = rivenor::bench::Median(previewSeconds);
    const bool previewMet = previewWrong.empty() && previewMedian <= kPreviewGoalSeconds;
    allRan = allRan && previewWrong.empty();
    std::printf("  %-52s %8.3f s  goal <= %.2f s  %s%s\n",
                ("preview update after a keystroke, " + Grouped(previewCount) + " rows").c_str(),
                previewMedian, kPreviewGoalSeconds, previewMet ? "met" : "NOT met",
                previewWrong.empty() ? "" : ("; wrong: " + previewWrong).c_str());
    std::printf("Goals\n  %-8s each fill under %.2f s\n", allMet ? "met" : "NOT met", kGoalSeconds);
    std::printf("  %-8s the start under %.2f s\n", startMet ? "met" : "NOT met", kStartGoalSeconds);
    std::printf("  %-8s a preview update within %.2f s\n", previewMet ? "met" : "NOT met",
                kPreviewGoalSeconds);
    std::fflush(stdout);
    return allRan ? 0 : 1;
}
