// While a long job runs the window goes on taking its events: it repaints and resizes,
// and only 中止 and a close act. The job waits, at a chosen call of the fault seam, until
// the window's thread has seen both, so nothing here depends on timing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "gui/form1_fixture.h"
#include "platform/fault_injection.h"

namespace rivenor::testing {
namespace {

// Counts the repaints and resizes of a window.
class WindowEvents : public QObject {
public:
    explicit WindowEvents(QWidget* window) : window_(window) { window->installEventFilter(this); }
    ~WindowEvents() override { window_->removeEventFilter(this); }
    int paints = 0;
    int resizes = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_) {
            paints += event->type() == QEvent::Paint;
            resizes += event->type() == QEvent::Resize;
        }
        return false;
    }

private:
    QWidget* window_;
};

class WindowRunTest : public Form1Test {
protected:
    // Creates `count` empty files "f00000.txt", "f00001.txt", ... in `folder`.
    void CreateFiles(const std::string& folder, int count) const {
        std::filesystem::create_directories(temp.path() / folder);
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "f%05d.txt", i);
            const std::string path = (temp.path() / folder / name).string();
            std::FILE* file = std::fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr) << path;
            std::fclose(file);
        }
    }

    // Starts `job` with the `at`th `call` of the fault seam held on the job's thread until
    // the window has been resized and repainted meanwhile; `meanwhile` then runs on the
    // window's thread, before the job goes on. Tells whether the window answered.
    bool AnswersDuring(platform::FsCall call, int at, const std::function<void()>& job,
                       const std::function<void()>& meanwhile = {}) {
        std::atomic<int> calls{0};
        std::atomic<bool> held{false}, release{false};
        platform::ScopedFaultHook hold([&](platform::FsCall made, std::string_view) {
            if (made != call || ++calls != at) return 0;
            held = true;
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return 0;
        });
        WindowEvents events(form.get());
        const QSize before = form->size();
        bool answered = false;
        int stage = 0;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, form.get(), [&] {
            if (!held) return;
            if (stage == 0) {
                events.paints = events.resizes = 0;
                form->resize(before + QSize(40, 30));
                form->update();
                stage = 1;
            } else if (events.paints > 0 && events.resizes > 0) {
                answered = form->size() == before + QSize(40, 30);
                if (meanwhile) meanwhile();
                look.stop();
                release = true;
            }
        });
        look.start(1);
        job();
        release = true;  // should the job have ended another way
        return answered;
    }
};

TEST_F(WindowRunTest, TheWindowAnswersDuringABatchOfAHundredThousandFiles) {
    constexpr int kFiles = 100000;
    CreateFiles("work/many", kFiles);
    Open();
    TimestampMode()->click();
    IncludeSubfolders()->setChecked(true);
    EXPECT_TRUE(AnswersDuring(platform::FsCall::SetTimes, 5000,
                              [&] { Find<QPushButton>("Command2")->click(); }));
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[1].text, u"100000件のファイルを変更しました。");
    EXPECT_EQ(form->findChild<QPushButton*>(QStringLiteral("cmdStop")), nullptr);
    EXPECT_TRUE(Find("Command2")->isEnabled());
}

// 中止 during a rename of 30,000 files: the run ends between two renames, every file is
// under exactly one name, and the summary says what was converted and what was left.
TEST_F(WindowRunTest, ARenameOfThirtyThousandFilesAnswersAndStopsWithEveryFileUnderOneName) {
    constexpr int kFiles = 30000;
    CreateFiles("work", kFiles);
    Open();
    Rule(1)->click();
    TargetText()->setText(QStringLiteral("new_"));
    ExtensionText()->setText(QStringLiteral("txt"));
    WriteLog()->setChecked(false);
    const QString caption = form->windowTitle();
    bool stopShown = false;
    QString progress;
    EXPECT_TRUE(AnswersDuring(
        platform::FsCall::Rename, 1000, [&] { Find<QPushButton>("Command1")->click(); },
        [&] {
            auto* stop = form->findChild<QPushButton*>(QStringLiteral("cmdStop"));
            stopShown = stop != nullptr && stop->isVisible() && !Find("Command1")->isEnabled();
            progress = form->windowTitle();
            if (stop != nullptr) stop->click();
        }));
    EXPECT_TRUE(stopShown);
    EXPECT_TRUE(progress.startsWith(Q(u"変換中・・・ "))) << progress.toStdString();
    EXPECT_TRUE(progress.endsWith(Q(u"／30,000"))) << progress.toStdString();
    EXPECT_EQ(form->windowTitle(), caption);

    // Every file bears its own name or its new one, never both, never a temporary one.
    const std::vector<std::string> names = temp.Names("work");
    ASSERT_EQ(names.size(), static_cast<std::size_t>(kFiles));
    std::set<std::string> files;
    int converted = 0;
    for (const std::string& name : names) {
        const bool renamed = name.starts_with("new_");
        converted += renamed;
        files.insert(renamed ? name.substr(4) : name);
    }
    EXPECT_EQ(files.size(), static_cast<std::size_t>(kFiles));
    EXPECT_EQ(*files.begin(), "f00000.txt");
    EXPECT_EQ(*files.rbegin(), "f29999.txt");
    EXPECT_GE(converted, 999);
    EXPECT_LT(converted, kFiles);
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[1].text,
              FormatDecimal(converted) + u"件のファイルを変換した所で中止しました。\r\n" +
                  FormatDecimal(kFiles - converted) + u"件のファイルは変換していません。");
    // File1 shows what the stopped run made.
    EXPECT_EQ(FileView()->ListCount(), kFiles);
    EXPECT_EQ(
        static_cast<int>(std::count_if(names.begin(), names.end(),
                                       [](const std::string& n) { return n.starts_with("new_"); })),
        converted);
    EXPECT_TRUE(Find("Command1")->isEnabled());
}

}  // namespace
}  // namespace rivenor::testing
