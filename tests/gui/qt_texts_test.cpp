// Qt's own texts in the windows: the folder chooser and a text box's context menu speak
// Japanese, as the program's own texts do, whatever the locale the tests run in.

#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "gui/form1_fixture.h"
#include "gui/widgets/folder_picker.h"

namespace rivenor::testing {
namespace {

// Checks the Japanese texts of two pieces of interface that Qt builds itself. The folder chooser
// is modal, so a queued callback reads its texts and rejects it while BrowseForFolder waits; the
// context menu is a popup that does not block and is read after the event has been sent.
TEST_F(Form1Test, FolderChooserShowsItsButtonsAndLabelsInJapanese) {
    Open();
    QStringList buttons;
    QString lookIn, folderLabel, title;
    bool japaneseDates = false;
    QTimer::singleShot(0, form.get(), [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        japaneseDates = dialog->locale().language() == QLocale::Japanese;
        // These object names belong to the widgets of Qt's own file dialog; a native dialog of the
        // platform would not have them.
        for (QAbstractButton* button :
             dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->buttons())
            buttons << button->text();
        lookIn = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"))->text();
        folderLabel = dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text();
        dialog->reject();
    });
    // Rejecting the dialog gives an empty path, not the start folder.
    EXPECT_EQ(BrowseForFolder(form.get(), u"フォルダを指定してください。", Work()), u"");
    EXPECT_EQ(title, Q(u"フォルダを指定してください。"));
    EXPECT_EQ(buttons, (QStringList{Q(u"選択(&C)"), Q(u"キャンセル")}));
    EXPECT_EQ(lookIn, Q(u"アドレス:"));
    EXPECT_EQ(folderLabel, Q(u"ディレクトリ:"));
    EXPECT_TRUE(japaneseDates);
}

TEST_F(Form1Test, TextBoxContextMenuIsInJapanese) {
    Open();
    QLineEdit* text = TargetText();
    text->setText(QStringLiteral("abc"));
    QContextMenuEvent click(QContextMenuEvent::Mouse, text->rect().center(),
                            text->mapToGlobal(text->rect().center()));
    // Sent straight to the box, so no mouse movement or window position matters.
    QApplication::sendEvent(text, &click);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction* action : menu->actions()) {
        // Qt puts the shortcut after a tab in the action's text; cutting there leaves the caption
        // alone.
        if (!action->isSeparator()) items << action->text().section(u'\t', 0, 0);
    }
    // Closed after the captions are copied, since the menu may delete itself on closing.
    menu->close();
    EXPECT_EQ(items,
              (QStringList{Q(u"元に戻す(&U)"), Q(u"やり直す(&R)"), Q(u"切り取り(&T)"),
                           Q(u"コピー(&C)"), Q(u"貼り付け(&P)"), Q(u"削除"), Q(u"すべてを選択")}));
}

}  // namespace
}  // namespace rivenor::testing
