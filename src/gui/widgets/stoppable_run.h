#pragma once
// A long run the user can stop, on a window that runs it on the event loop's thread.
// While it lives, every control of the window is disabled (each gets its own state back
// afterwards), a 中止 button stands over the run's start button, and Esc anywhere in the
// window or a click on the button asks for a stop. Closing the window asks for a stop as
// well; the caller closes it once the run has ended and said what it did. The button
// hides while a message box is up.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class QAction;
class QPushButton;
class QWidget;

namespace rivenor {

class StoppableRun : public QObject {
    Q_OBJECT
public:
    // `startButton` gives the stop button its place; the controls named in `spared` stay
    // as they are (a menu item that closes the window, for instance).
    StoppableRun(QWidget* window, QWidget* startButton, const QStringList& spared = {});
    ~StoppableRun() override;
    StoppableRun(const StoppableRun&) = delete;
    StoppableRun& operator=(const StoppableRun&) = delete;

    // Lets pending events run, at most every 50 ms, and tells whether the user asked for
    // a stop. The engines ask before each object, so this stays cheap.
    bool StopRequested();
    void RequestStop() { stop_ = true; }
    // Whether a close of the window waits for the end of the run: the caller closes it.
    bool CloseRequested() const { return closeAfter_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DisableControls(const QStringList& spared);

    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
    QPushButton* stopButton_ = nullptr;
    std::vector<std::pair<QPointer<QWidget>, bool>> widgets_;
    std::vector<std::pair<QPointer<QAction>, bool>> actions_;
    QElapsedTimer sinceEvents_;
    bool stop_ = false;
    bool closeAfter_ = false;
};

}  // namespace rivenor
