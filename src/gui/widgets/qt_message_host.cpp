#include "gui/widgets/qt_message_host.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gui/widgets/qt_strings.h"
#include "gui/widgets/screen_fit.h"
#include "gui/widgets/termination.h"

namespace rivenor {

namespace {

QMessageBox::Icon ToQtIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Error:
            return QMessageBox::Critical;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::Information:
            break;
    }
    return QMessageBox::Information;
}

// Whether `label` cuts its text: a word-wrapped label breaks lines only between words,
// and a word wider than the label (a long folder name) is cut off at its edge.
bool CutsText(const QLabel* label) {
    const QRect room = label->contentsRect();
    const QRect needed = label->fontMetrics().boundingRect(
        QRect(0, 0, room.width(), QWIDGETSIZE_MAX), Qt::TextWordWrap, label->text());
    return needed.width() > room.width();
}

// The height a text box needs to show its text whole, wrapped anywhere within `width`,
// laid out line by line as the text box lays it out.
int WrappedHeight(const QPlainTextEdit* text, int width) {
    const qreal margin = text->document()->documentMargin();
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    qreal height = 2 * margin;
    for (const QString& paragraph : text->toPlainText().split(u'\n')) {
        QTextLayout layout(paragraph, text->font());
        layout.setTextOption(wrap);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width - 2 * margin);
            height += line.height();
        }
        layout.endLayout();
    }
    return static_cast<int>(std::ceil(height)) + 2;
}

// A message box that stays on the screen and shows its text whole. A text that would
// make it larger than the screen (a path thousands of characters long) or that holds a
// word wider than the label is shown in a read-only text box that wraps anywhere, in
// the place of the label, grown to its text as far as the screen allows and scrolling
// beyond, so that the buttons stay in reach; the label keeps the text, and text() gives
// it whole as ever.
class ScreenBoundMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    bool event(QEvent* event) override {
        // QMessageBox sizes itself to its label again on every layout request, which
        // would undo the text box.
        if (scrolled_ && event->type() == QEvent::LayoutRequest) return QDialog::event(event);
        return QMessageBox::event(event);
    }

    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);  // sizes the box to its text
        const QSize room = RoomOnScreen(this);
        const auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (width() > room.width() || height() > room.height() ||
            (label != nullptr && CutsText(label)))
            ScrollText(room);
        KeepOnScreen(this);
    }

private:
    void ScrollText(const QSize& room) {
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        auto* grid = qobject_cast<QGridLayout*>(layout());
        if (label == nullptr || grid == nullptr || findChild<QPlainTextEdit*>() != nullptr) return;
        int row = 0, column = 0, rows = 1, columns = 1;
        grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
        auto* text = new QPlainTextEdit(label->text(), this);
        text->setObjectName(QStringLiteral("txtMessage"));
        text->setAccessibleName(QStringLiteral("メッセージ"));
        text->setReadOnly(true);
        text->setFrameShape(QFrame::NoFrame);
        text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text->setFont(label->font());
        // Looks like the label it stands for.
        QPalette palette = text->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        text->setPalette(palette);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        label->hide();
        scrolled_ = true;
        grid->addWidget(text, row, column, rows, columns);
        setFixedSize(size().boundedTo(room));
        // Wrapped anywhere, the text takes more lines than the label did: the box grows
        // for them as far as the screen allows.
        text->show();
        layout()->activate();
        const QSize shown = text->contentsRect().size();
        // Measured as if a scroll bar took its width, so that none is needed after all.
        const int lineWidth = shown.width() - text->verticalScrollBar()->sizeHint().width();
        const int grow = WrappedHeight(text, lineWidth) - shown.height();
        if (grow > 0) setFixedSize(QSize(width(), height() + grow).boundedTo(room));
        text->setFocusPolicy(Qt::NoFocus);  // the keys stay with the buttons
    }

    bool scrolled_ = false;
};

// The text of a message nobody is left to read, on stderr.
void PrintMessage(const MessageBoxRequest& request) {
    const QString text =
        ToQString(request.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

}  // namespace

int QtMessageHost::ShowMessage(const MessageBoxRequest& request) {
    const bool question = request.buttons == MessageButtons::YesNo;
    if (TerminationRequested()) {
        PrintMessage(request);
        return question ? kAnswerNo : kAnswerOk;
    }
    const int answer = Ask(request);
    // Closed because the program is to end: the text is not lost.
    if (TerminationRequested()) PrintMessage(request);
    return answer;
}

int QtMessageHost::Ask(const MessageBoxRequest& request) {
    ScreenBoundMessageBox box(window_);
    box.setWindowTitle(ToQString(kProgramTitle));
    box.setIcon(ToQtIcon(request.icon));
    // The engines break lines with CR LF; a label wants LF alone.
    box.setText(ToQString(request.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    box.setTextFormat(Qt::PlainText);
    if (request.buttons == MessageButtons::YesNo) {
        QPushButton* yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
        box.setDefaultButton(request.defaultButton == DefaultButton::First ? yes : no);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes ? kAnswerYes : kAnswerNo;
    }
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    return kAnswerOk;
}

QString ControlOf(const FocusRequest& request) {
    const auto indexed = [&](const char* name) {
        return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(request.index);
    };
    switch (request.field) {
        case InputField::RuleText:
            return QStringLiteral("Text1");
        case InputField::ReplacementText:
            return QStringLiteral("Text2");
        case InputField::DeleteText:
            return QStringLiteral("Text4");
        case InputField::ExtensionFilter:
            return QStringLiteral("Text5");
        case InputField::RuleChoice:
            return indexed("Option2");
        case InputField::TimesKind:
            return indexed("Check2");
        case InputField::PickedDate:
            return indexed("DatePickers");
        case InputField::PickedTime:
            return indexed("TimePickers");
        case InputField::ListedFolder:  // on the list-up window
            return QStringLiteral("Text1");
        case InputField::ListFile:
            return QStringLiteral("Text2");
    }
    return {};
}

void QtMessageHost::SetFocus(const FocusRequest& request) {
    FocusControl(ControlOf(request));
    if (request.selectFrom < 0 || window_ == nullptr) return;
    auto* text = window_->findChild<QLineEdit*>(ControlOf(request));
    if (text == nullptr) return;
    // After what the box does itself on getting the focus (Text1 selects all).
    QMetaObject::invokeMethod(
        text,
        [text, from = request.selectFrom, length = request.selectLength] {
            text->setSelection(from, length);
        },
        Qt::QueuedConnection);
}

void QtMessageHost::FocusControl(const QString& designName) {
    if (window_ == nullptr) return;
    if (QWidget* control = window_->findChild<QWidget*>(designName)) {
        control->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace rivenor
