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
#include "gui/widgets/accessible_texts.h"
#include "gui/widgets/drop_line_edit.h"
#include "gui/widgets/option_group.h"
#include "gui/widgets/press_keys.h"
#include "gui/widgets/window_layout.h"

namespace rivenor {

namespace {

// Client area in twips, as designed.
constexpr int kClientWidth = 3990;
constexpr int kClientHeight = 4995;
// The narrowest margin of the design, kept when a control has to grow.
constexpr int kRightMargin = 15;

}  // namespace

void Form2::BuildControls() {
    setFont(DesignFont(DesignFontRole::Window));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Not resizable: the window always takes the size of its menu and client area.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* menu = new QMenuBar(this);
    returnAction_ = menu->addAction(QStringLiteral("戻る(&R)"));
    returnAction_->setObjectName(QStringLiteral("MNU_Return"));
    layout->setMenuBar(menu);

    client_ = new QWidget(this);
    client_->setFont(DesignFont(DesignFontRole::Control));
    layout->addWidget(client_);

    // Created in the order of the design's tab sequence. Where the design lets neighbours
    // overlap by a twip line (15 twips), the earlier control ends where the next begins,
    // so that no two controls share a pixel.
    const Twips t = WindowTwips(this);
    folderLabel_ = PlaceSizedLabel(client_, QStringLiteral("Label1(0)"), t.Point(240, 240),
                                   QStringLiteral("対象フォルダ"));
    folderEdit_ =
        PlaceControl<DropLineEdit>(client_, QStringLiteral("Text1"), t.Rect(240, 480, 3495, 270));
    browseButton_ =
        PlaceControl<QPushButton>(client_, QStringLiteral("Command2"),
                                  t.Rect(2880, 240, 855, 255 - 15), QStringLiteral("参照(&B)"));
    subfoldersBox_ =
        PlaceControl<QCheckBox>(client_, QStringLiteral("Check1"), t.Rect(240, 840, 2055, 255),
                                QStringLiteral("サブ フォルダも検索"));
    kindButtons_[0] = PlaceControl<QRadioButton>(client_, IndexedName("Option1", 0),
                                                 t.Rect(240, 1440, 1575 - 15, 255),
                                                 QStringLiteral("フォルダを出力"));
    kindButtons_[1] =
        PlaceControl<QRadioButton>(client_, IndexedName("Option1", 1),
                                   t.Rect(1800, 1440, 1575, 255), QStringLiteral("ファイルを出力"));
    // A container of its own makes Option2 a group apart from Option1.
    attributePanel_ =
        PlaceControl<QWidget>(client_, QStringLiteral("Picture1"), t.Rect(240, 2040, 3735, 735));
    static const char16_t* const kScopes[] = {u"通常のファイルとフォルダのみを対象とする",
                                              u"隠しファイルとフォルダも対象とする",
                                              u"全てのファイルとフォルダを対象とする"};
    for (int i = 0; i < 3; ++i) {
        attributeButtons_[i] = PlaceControl<QRadioButton>(
            attributePanel_, IndexedName("Option2", i), t.Rect(0, 240 * i, 3735, i < 2 ? 240 : 255),
            QString::fromUtf16(kScopes[i]));
    }
    outputLabel_ = PlaceSizedLabel(client_, QStringLiteral("Label1(1)"), t.Point(240, 3120),
                                   QStringLiteral("出力ファイル名"));
    outputEdit_ =
        PlaceControl<DropLineEdit>(client_, QStringLiteral("Text2"), t.Rect(240, 3360, 3495, 270));
    startButton_ =
        PlaceControl<QPushButton>(client_, QStringLiteral("Command1"), t.Rect(960, 3960, 2055, 615),
                                  QStringLiteral("リストの出力(&G)"));
    // The design has no default button: Enter in a text box starts nothing.
    startButton_->setAutoDefault(false);
    browseButton_->setAutoDefault(false);

    // The options' design captions have no access keys.
    AddPressKey(subfoldersBox_, QKeySequence(Qt::ALT | Qt::Key_S));
    AddPressKey(kindButtons_[0], QKeySequence(Qt::ALT | Qt::Key_D));
    AddPressKey(kindButtons_[1], QKeySequence(Qt::ALT | Qt::Key_F));
    for (int i = 0; i < 3; ++i) {
        AddPressKey(attributeButtons_[i],
                    QKeySequence(Qt::ALT | static_cast<Qt::Key>(Qt::Key_1 + i)));
    }
    TabToCheckedButton(kindButtons_);
    TabToCheckedButton(attributeButtons_);
    DescribeControls(client_, {
                                  {"Text1", "Label1(0)", nullptr,
                                   u"一覧にするフォルダ。%NAME% の形の環境変数も使えます"},
                                  {"Text2", "Label1(1)", nullptr,
                                   u"一覧を書き出すファイル。%NAME% の形の環境変数も使えます"},
                                  {"Command2", nullptr, nullptr, u"対象フォルダを選びます"},
                                  {"Picture1", nullptr, u"対象にするファイルとフォルダ"},
                                  {"Command1", nullptr, nullptr, u"一覧をファイルに書き出します"},
                              });
}

void Form2::SizeToCaptionsAndTitle() {
    FitCaptions(client_);
    const Twips twips = WindowTwips(this);
    int width = twips(kClientWidth);
    for (const QWidget* control : client_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        width = std::max(width, control->geometry().right() + 1 + twips(kRightMargin));
    }
    // The title is longer than the designed width shows in most title bars. The window
    // grows for it; the text boxes take the room and the buttons keep their places
    // relative to them.
    if (const int extra = TitleBarWidth(this) - width; extra > 0) {
        width += extra;
        WidenBy(extra, {folderEdit_, outputEdit_});
        browseButton_->move(browseButton_->x() + extra, browseButton_->y());
        startButton_->move(startButton_->x() + extra / 2, startButton_->y());
    }
    client_->setFixedSize(width, twips(kClientHeight));
}

}  // namespace rivenor
