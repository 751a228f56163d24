// rivenor_history_bench: the history of changes. An undo and a redo of a run over 30,000
// files against the run itself (goal: each at most 1.5 times the run), and the history
// window opened on a folder whose history holds 50 runs of 30,000 files (goal: under
// 0.2 s to the painted window), under Qt's offscreen platform.
//
//   rivenor_history_bench [--smoke] [--rounds N]

#include <QApplication>
#include <QListView>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/run_control.h"
#include "fixtures.h"
#include "gui/preview/history_window.h"
#include "gui/widgets/qt_host.h"
#include "measure.h"
#include "platform/change_history.h"
#include "platform/user_data.h"
#include "rename/rename_run.h"
#include "rename/rename_undo.h"
#include "settings/settings_store.h"

namespace {

constexpr double kStepGoal = 1.5;
constexpr double kWindowGoalSeconds = 0.2;

// Answers every question Yes and keeps no message.
class YesHost : public rivenor::RenameHost {
public:
    // A box with only an Ok button is answered Ok and any other box Yes, so a run that asks first
    // goes on at once and no figure holds the time of a person answering.
    int ShowMessage(const rivenor::MessageBoxRequest& request) override {
        return request.buttons == rivenor::MessageButtons::Ok ? rivenor::kAnswerOk
                                                              : rivenor::kAnswerYes;
    }
    void SetFocus(const rivenor::FocusRequest&) override {}
    int OpenDocument(const std::u16string&, const std::u16string&) override { return 33; }
};

double Seconds(const std::function<void()>& job) {
    const auto start = std::chrono::steady_clock::now();
    job();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes its list by value, so the sort leaves the caller's samples in round order. An even count
// gives the upper of the two middle values: 0.3, 0.1, 0.4 and 0.2 give 0.3. The list must not be
// empty, which main ensures by doing at least one round.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The trailing slash is part of the result, so a file name can be appended directly, as main does
// for rivenor.ini.
std::u16string Folder(const std::string& path) {
    return QString::fromStdString(path + "/").toStdU16String();
}

// The filter matches the .txt files MakeFlatFolder makes, and adding text leaves the extension
// alone, so the same files can be renamed again and again. With the log off, its writing is not
// part of the run's time.
rivenor::RenameOptions Adding(const std::u16string& folder, const std::u16string& text) {
    rivenor::RenameOptions options;
    options.Folder = folder;
    options.Rule = rivenor::RenameRule::Add;
    options.TargetText = text;
    options.ExtensionFilter = u"txt";
    options.WriteLog = false;
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    bool smoke = false;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) {
            smoke = true;
            rounds = 1;
        } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            // Text that is no number reads as 0 and is raised to one round, since Median needs a
            // sample. The options act in the order given, so --smoke after --rounds sets the count
            // back to 1.
            rounds = std::max(1, std::atoi(argv[++i]));
        }
    }
    const int files = smoke ? 300 : 30000;
    const int changes = smoke ? 5 : 50;
    const char* tmp = std::getenv("TMPDIR");
    const std::string scratch = std::string(tmp ? tmp : "/tmp") + "/rivenor-history-bench";
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch + "/data");
    // From here on the history is written under the scratch folder, and main clears it by removing
    // data/undo. This has to come before the first run.
    rivenor::platform::OverrideUserDataFolderForTesting(Folder(scratch + "/data"));
    // The window check further down expects to find every change made here, so the limits must
    // leave room for the 50 of a full run.
    rivenor::platform::SetChangeLimits({1000, 1ull << 40});
    YesHost host;
    int status = 0;

    // Undo and redo against the run, each round on a fresh history.
    const std::string flat = scratch + "/flat";
    rivenor::bench::MakeFlatFolder(flat, files);
    const std::u16string folder = Folder(flat);
    std::vector<double> run, undo, redo;
    for (int round = 0; round < rounds; ++round) {
        // With the history emptied, the newest change is this round's own run, which is the one
        // the undo below has to take back.
        std::filesystem::remove_all(scratch + "/data/undo");
        rivenor::RenameOptions options = Adding(folder, u"n");
        run.push_back(Seconds([&] { rivenor::RunRename(options, host); }));
        undo.push_back(Seconds([&] {
            rivenor::StepHistory(folder, rivenor::HistoryStep::Undo, host, nullptr,
                                 rivenor::Unwatched());
        }));
        redo.push_back(Seconds([&] {
            rivenor::StepHistory(folder, rivenor::HistoryStep::Redo, host, nullptr,
                                 rivenor::Unwatched());
        }));
        // The redo left the added text in the names. This untimed undo removes it, so each round
        // renames the same names.
        rivenor::StepHistory(folder, rivenor::HistoryStep::Undo, host, nullptr,
                             rivenor::Unwatched());
    }
    const double runTime = Median(run);
    for (const auto& [what, times] : {std::pair{"undo", undo}, std::pair{"redo", redo}}) {
        // A run of 0.40 s and an undo of 0.50 s give 1.25, which meets the goal.
        const double ratio = Median(times) / runTime;
        // A goal missed is reported, as the other benchmarks do; only a job that did not
        // do its work fails the run.
        const bool met = ratio <= kStepGoal;
        std::printf("%s of %s files: %.3f s, the run %.3f s: %.2f x (goal <= %.1f x) %s\n", what,
                    rivenor::bench::Grouped(files).c_str(), Median(times), runTime, ratio,
                    kStepGoal, met ? "met" : "MISSED");
    }

    // The window on a folder whose history is full.
    std::filesystem::remove_all(scratch + "/data/undo");
    // Each change adds one letter to every name, a and b in turn, so all files are renamed each
    // time and the newest change lists as many renames as there are files.
    for (int change = 0; change < changes; ++change) {
        rivenor::RenameOptions options = Adding(folder, change % 2 == 0 ? u"a" : u"b");
        rivenor::RunRename(options, host);
    }
    // Qt picks its platform when the application object is built, so the variable must be set
    // before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    rivenor::SettingsStore settings(Folder(scratch) + u"rivenor.ini", u"");
    rivenor::RenameSource source;
    source.host = &host;
    source.folder = [&] { return folder; };
    source.settings = &settings;
    source.refreshFiles = [] {};
    // To the painted window with its list; then until the newest change's renames are listed.
    std::vector<double> opening, details;
    int listed = 0, renames = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        rivenor::HistoryWindow window(source, nullptr);
        window.show();
        window.repaint();
        opening.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // The list is counted before any event is processed, so it has to be filled by the time
        // the window is painted. The newest change's renames are counted only after processEvents,
        // and their time runs from the same start, opening included.
        listed = window.findChild<QTreeWidget*>(QStringLiteral("HistoryList"))->topLevelItemCount();
        QCoreApplication::processEvents();
        window.repaint();
        details.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        renames =
            window.findChild<QListView*>(QStringLiteral("HistoryDetails"))->model()->rowCount();
    }
    const double windowTime = Median(opening);
    const bool met = windowTime < kWindowGoalSeconds && listed == changes;
    // A slow window only prints MISSED. The exit status turns to 1 when the last round's window
    // lacked a change or a rename, because its time would then be for less work.
    if (listed != changes || renames != files) status = 1;
    std::printf("history window of %d changes of %s files: %.3f s (goal < %.1f s) %s\n", listed,
                rivenor::bench::Grouped(files).c_str(), windowTime, kWindowGoalSeconds,
                met ? "met" : "MISSED");
    std::printf("  with the %s renames of the newest change listed: %.3f s\n",
                rivenor::bench::Grouped(renames).c_str(), Median(details));
    std::filesystem::remove_all(scratch);
    return status;
}
