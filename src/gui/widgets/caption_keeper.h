#pragma once
// Keeps a window's caption while a long job shows its progress there, and puts it back
// when the job ends, however it ends (a stop, a refusal, an exception on its way out).

#include <QPointer>
#include <QString>
#include <QWidget>

namespace rivenor {

class CaptionKeeper {
public:
    explicit CaptionKeeper(QWidget* window)
        : window_(window), caption_(window != nullptr ? window->windowTitle() : QString()) {}
    ~CaptionKeeper() { Restore(); }
    CaptionKeeper(const CaptionKeeper&) = delete;
    CaptionKeeper& operator=(const CaptionKeeper&) = delete;

    void Restore() const {
        if (window_ != nullptr && window_->windowTitle() != caption_)
            window_->setWindowTitle(caption_);
    }
    const QString& Caption() const { return caption_; }

private:
    QPointer<QWidget> window_;
    QString caption_;
};

}  // namespace rivenor
