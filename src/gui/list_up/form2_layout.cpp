// The controls of the list-up window, their places and fonts.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/list_up/form2.h"
#include "gui/widgets/drop_line_edit.h"
#include "gui/widgets/option_group.h"
#include "gui/widgets/press_keys.h"
#include "gui/widgets/window_layout.h"

namespace rivenor {

namespace {

// Client area and places in twips, as designed.
constexpr int kClientWidth = 3990;
constexpr int kClientHeight = 4995;
// The narrowest margin of the design, kept when a control has to grow.
constexpr int kRightMargin = 15;

// Labels are sized to their text.
void PlaceLabel(QLabel* label, const Twips& twips, int x, int y) {
    label->adjustSize();
    label->move(twips(x), twips(y));
}

template <class T>
T* MakeControl(QWidget* parent, const QString& name, const QString& caption = {}) {
    auto* control = new T(parent);
    control->setObjectName(name);
    control->setFont(DesignFont(DesignFontRole::Control));
    if constexpr (requires { control->setText(caption); }) control->setText(caption);
    return control;
}

}  // namespace

void Form2::BuildControls() {
    setFont(DesignFont(DesignFontRole::Window));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Not resizable: the window always takes the size of its menu and client area.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* menu = new QMenuBar(this);
    mnuReturn_ = menu->addAction(QStringLiteral("戻る(&R)"));
    mnuReturn_->setObjectName(QStringLiteral("MNU_Return"));
    layout->setMenuBar(menu);

    client_ = new QWidget(this);
    layout->addWidget(client_);

    // Created in the order of the design's tab sequence.
    label1_0_ =
        MakeControl<QLabel>(client_, QStringLiteral("Label1(0)"), QStringLiteral("対象フォルダ"));
    text1_ = MakeControl<DropLineEdit>(client_, QStringLiteral("Text1"));
    command2_ =
        MakeControl<QPushButton>(client_, QStringLiteral("Command2"), QStringLiteral("参照(&B)"));
    check1_ = MakeControl<QCheckBox>(client_, QStringLiteral("Check1"),
                                     QStringLiteral("サブ フォルダも検索"));
    option1_[0] = MakeControl<QRadioButton>(client_, IndexedName("Option1", 0),
                                            QStringLiteral("フォルダを出力"));
    option1_[1] = MakeControl<QRadioButton>(client_, IndexedName("Option1", 1),
                                            QStringLiteral("ファイルを出力"));
    // A container of its own makes Option2 a group apart from Option1.
    picture1_ = MakeControl<QWidget>(client_, QStringLiteral("Picture1"));
    option2_[0] =
        MakeControl<QRadioButton>(picture1_, IndexedName("Option2", 0),
                                  QStringLiteral("通常のファイルとフォルダのみを対象とする"));
    option2_[1] = MakeControl<QRadioButton>(picture1_, IndexedName("Option2", 1),
                                            QStringLiteral("隠しファイルとフォルダも対象とする"));
    option2_[2] = MakeControl<QRadioButton>(picture1_, IndexedName("Option2", 2),
                                            QStringLiteral("全てのファイルとフォルダを対象とする"));
    label1_1_ =
        MakeControl<QLabel>(client_, QStringLiteral("Label1(1)"), QStringLiteral("出力ファイル名"));
    text2_ = MakeControl<DropLineEdit>(client_, QStringLiteral("Text2"));
    command1_ = MakeControl<QPushButton>(client_, QStringLiteral("Command1"),
                                         QStringLiteral("リストの出力(&G)"));
    // The design has no default button: Enter in a text box starts nothing.
    command1_->setAutoDefault(false);
    command2_->setAutoDefault(false);

    // The options' design captions have no access keys.
    AddPressKey(check1_, QKeySequence(Qt::ALT | Qt::Key_S));
    AddPressKey(option1_[0], QKeySequence(Qt::ALT | Qt::Key_D));
    AddPressKey(option1_[1], QKeySequence(Qt::ALT | Qt::Key_F));
    for (int i = 0; i < 3; ++i) {
        AddPressKey(option2_[i], QKeySequence(Qt::ALT | static_cast<Qt::Key>(Qt::Key_1 + i)));
    }
    TabToCheckedButton(option1_);
    TabToCheckedButton(option2_);
}

void Form2::PlaceControls() {
    const Twips twips = WindowTwips(this);
    // Where the design lets neighbours overlap by a twip line (15 twips), the earlier
    // control ends where the next begins, so that no two controls share a pixel.
    PlaceLabel(label1_0_, twips, 240, 240);
    PlaceFitted(text1_, twips.Rect(240, 480, 3495, 270));
    PlaceFitted(command2_, twips.Rect(2880, 240, 855, 255 - 15));
    PlaceFitted(check1_, twips.Rect(240, 840, 2055, 255));
    PlaceFitted(option1_[0], twips.Rect(240, 1440, 1575 - 15, 255));
    PlaceFitted(option1_[1], twips.Rect(1800, 1440, 1575, 255));
    for (int i = 0; i < 3; ++i) {
        PlaceFitted(option2_[i], twips.Rect(0, 240 * i, 3735, i < 2 ? 240 : 255));
    }
    QRect picture = twips.Rect(240, 2040, 3735, 735);
    for (const QRadioButton* option : option2_) {
        picture.setWidth(std::max(picture.width(), option->geometry().right() + 1));
    }
    picture1_->setGeometry(picture);
    PlaceLabel(label1_1_, twips, 240, 3120);
    PlaceFitted(text2_, twips.Rect(240, 3360, 3495, 270));
    PlaceFitted(command1_, twips.Rect(960, 3960, 2055, 615));
    MakeRoomOnRows(client_);

    int width = twips(kClientWidth);
    for (const QWidget* control : client_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        width = std::max(width, control->geometry().right() + 1 + twips(kRightMargin));
    }
    // The title is longer than the designed width shows in most title bars. The window
    // grows for it; the text boxes take the room and the buttons keep their places
    // relative to them.
    if (const int extra = TitleBarWidth(this) - width; extra > 0) {
        width += extra;
        for (QWidget* text : {static_cast<QWidget*>(text1_), static_cast<QWidget*>(text2_)})
            text->resize(text->width() + extra, text->height());
        command2_->move(command2_->x() + extra, command2_->y());
        command1_->move(command1_->x() + extra / 2, command1_->y());
    }
    client_->setFixedSize(width, twips(kClientHeight));
}

}  // namespace rivenor
