#include "gui/widgets/qt_message_host.h"

#include <QMessageBox>
#include <QPushButton>

#include "gui/widgets/qt_strings.h"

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

}  // namespace

int QtMessageHost::ShowMessage(const MessageBoxRequest& request) {
    QMessageBox box(window_);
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

void QtMessageHost::SetFocus(const FocusRequest& request) { FocusControl(ControlOf(request)); }

void QtMessageHost::FocusControl(const QString& designName) {
    if (window_ == nullptr) return;
    if (QWidget* control = window_->findChild<QWidget*>(designName)) {
        control->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace rivenor
