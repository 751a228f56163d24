#pragma once
// The one adapter between a long job and the window that runs it. While it lives, every
// control of the window is off (each gets its own state back afterwards), a 中止 button
// stands over the run's start button, and Esc anywhere in the window or a click on the
// button asks the job to stop; closing the window asks for a stop as well, and the caller
// closes it once the job has ended and said what it did. Run() carries the job out on a
// worker thread while the window's thread goes on with its events, so the window repaints,
// moves and resizes; the job's questions and messages come back to the window's thread
// (OnWindowThread) and the job waits for their answers. Its progress and captions show in
// the window's caption, which is the window's own again however the job ends.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/host.h"
#include "common/run_control.h"

class QAction;
class QPushButton;
class QWidget;

namespace rivenor {

// Runs `ask` on the window's thread and waits for it; at once when called there.
void OnWindowThread(const std::function<void()>& ask);

class WindowRun : public QObject, public RunControl {
    Q_OBJECT
public:
    // `startButton` gives the stop button its place; the controls named in `spared` stay
    // as they are (a menu item that closes the window, for instance).
    WindowRun(QWidget* window, QWidget* startButton, const QStringList& spared = {});
    ~WindowRun() override;
    WindowRun(const WindowRun&) = delete;
    WindowRun& operator=(const WindowRun&) = delete;

    // Carries `job` out on a worker thread and returns once it has ended; what it throws
    // is thrown again here.
    void Run(const std::function<void()>& job);

    bool StopRequested() override { return stop_.load(std::memory_order_relaxed); }
    std::u16string Caption() const override;
    void SetCaption(std::u16string_view caption) override;

    void RequestStop() { stop_ = true; }
    // Whether a close of the window waits for the end of the run: the caller closes it.
    bool CloseRequested() const { return closeAfter_; }
    // A message of the job, shown by `messages` on the window's thread; the answer.
    int ShowMessage(MessageHost& messages, const MessageBoxRequest& request);
    // A focus move the job asks for: made by `messages` once the controls are on again.
    void SetFocus(MessageHost& messages, const FocusRequest& request);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DisableControls(const QStringList& spared);
    void ShowCaption(const QString& caption);

    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
    QPushButton* stopButton_ = nullptr;
    std::vector<std::pair<QPointer<QWidget>, bool>> widgets_;
    std::vector<std::pair<QPointer<QAction>, bool>> actions_;
    QString windowCaption_;
    mutable std::mutex captionMutex_;
    std::u16string caption_;  // the job's latest, read by the window's thread
    std::vector<std::function<void()>> focusAfter_;  // filled by the job's thread
    std::atomic<bool> stop_{false};
    bool closeAfter_ = false;
};

}  // namespace rivenor
