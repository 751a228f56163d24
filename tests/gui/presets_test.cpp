// Presets of the rename page: saved from the page through MNU_PresetSave, applied by
// PresetList, removed through MNU_PresetDelete, and kept in the settings file.

#include <QComboBox>
#include <QInputDialog>
#include <QMenu>

#include "gui/form1_fixture.h"

namespace rivenor::testing {
namespace {

// Drives the preset menu items and the combo box through the real form. Answer triggers a menu
// item and fills in the name dialog it opens, Choose picks an entry as a user would, and Listed
// reads the names back for comparison. State passes between steps through the form's widgets, the
// host's recorded messages and prepared answers, and the settings file, which outlives the form
// when a test resets it and opens it again.
class PresetsTest : public Form1Test {
protected:
    // Triggers `item` and answers the name dialog it opens with `text` (nothing: cancel).
    void Answer(const char* item, std::optional<QString> text) {
        // Queued before the trigger: a modal dialog with its own event loop would hold trigger()
        // until it is closed, and the timer then fires inside that loop.
        QTimer::singleShot(0, form.get(), [&] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            // A failed assertion returns from this lambda alone, so the steps after Answer still
            // run.
            ASSERT_NE(dialog, nullptr);
            if (!text) {
                dialog->reject();
                return;
            }
            dialog->setTextValue(*text);
            dialog->accept();
        });
        Item(item)->trigger();
        // Handles what is still pending while `text`, captured by reference, is alive.
        QApplication::processEvents();
    }
    QComboBox* Presets() const { return Find<QComboBox>("PresetList"); }
    QStringList Listed() const {
        QStringList names;
        for (int i = 0; i < Presets()->count(); ++i) names.push_back(Presets()->itemText(i));
        return names;
    }
    void Choose(const QString& name) {
        const int index = Presets()->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        Presets()->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand.
        emit Presets()->activated(index);
    }
};

TEST_F(PresetsTest, SavedAppliedAndDeletedWithNamesOfEveryKind) {
    Open();
    const QList<QAction*> tools = form->findChild<QMenu*>(QStringLiteral("MNU_Tools"))->actions();
    QAction* submenu = Item("MNU_Preset");
    ASSERT_TRUE(tools.contains(submenu));
    EXPECT_EQ(submenu->text(), Q(u"プリセット"));
    EXPECT_EQ(Item("MNU_PresetSave")->text(), Q(u"プリセットとして保存…"));
    EXPECT_EQ(Item("MNU_PresetDelete")->text(), Q(u"プリセットの削除…"));
    EXPECT_FALSE(Item("MNU_PresetDelete")->isEnabled());
    EXPECT_FALSE(Presets()->isEnabled());

    // Rule 4 by count from the end, filtered to jpg.
    Rule(4)->click();
    DeleteBy(1)->click();
    DeleteSide(1)->click();
    // Set after the deletion mode, because switching the mode empties this box.
    DelimiterText()->setText(QStringLiteral("3"));
    ExtensionText()->setText(QStringLiteral("jpg"));
    // Brackets, a semicolon and an equals sign are syntax in an ini file, and the emoji needs a
    // surrogate pair, so the name must survive being written and read back.
    const QString odd = Q(u"写真 [2024]; a=b \U0001F600");
    Answer("MNU_PresetSave", odd);
    // Rule 0 on the extension.
    Rule(0)->click();
    PartOfName(1)->click();
    TargetText()->setText(Q(u"JPEG"));
    ReplacementText()->setText(Q(u"jpg"));
    // Choosing a rule leaves the extension box alone, so the jpg of the first preset has to be
    // cleared by hand.
    ExtensionText()->clear();
    Answer("MNU_PresetSave", Q(u"拡張子"));
    EXPECT_EQ(Listed(), (QStringList{odd, Q(u"拡張子")}));
    EXPECT_TRUE(host.messages.empty());

    Choose(odd);
    EXPECT_TRUE(Rule(4)->isChecked());
    EXPECT_TRUE(DeleteBy(1)->isChecked());
    EXPECT_TRUE(DeleteSide(1)->isChecked());
    EXPECT_EQ(DelimiterText()->text(), QStringLiteral("3"));
    EXPECT_EQ(ExtensionText()->text(), QStringLiteral("jpg"));
    Choose(Q(u"拡張子"));
    EXPECT_TRUE(Rule(0)->isChecked());
    EXPECT_TRUE(PartOfName(1)->isChecked());
    EXPECT_EQ(TargetText()->text(), Q(u"JPEG"));
    EXPECT_EQ(ReplacementText()->text(), Q(u"jpg"));
    EXPECT_EQ(ExtensionText()->text(), QString());

    // Saved under a name taken: replaced only when the user says so.
    TargetText()->setText(Q(u"TIFF"));
    host.answers = {kAnswerNo};
    Answer("MNU_PresetSave", Q(u"拡張子"));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, u"プリセット「拡張子」を置き換えますか?");
    host.answers = {kAnswerYes};
    Answer("MNU_PresetSave", Q(u"拡張子"));
    // Replacing keeps the entry's place and adds no second one.
    EXPECT_EQ(Listed(), (QStringList{odd, Q(u"拡張子")}));

    // In the settings file at once, and there after a restart.
    form->close();
    form.reset();
    Open();
    EXPECT_EQ(Listed(), (QStringList{odd, Q(u"拡張子")}));
    Choose(Q(u"拡張子"));
    // TIFF shows that Yes replaced the stored values; JPEG would mean the old preset survived.
    EXPECT_EQ(TargetText()->text(), Q(u"TIFF"));

    Answer("MNU_PresetDelete", odd);
    EXPECT_EQ(Listed(), QStringList{Q(u"拡張子")});
    Answer("MNU_PresetDelete", std::nullopt);
    EXPECT_EQ(Listed(), QStringList{Q(u"拡張子")});
    // A second restart shows that the removal reached the file and not just the list.
    form->close();
    form.reset();
    Open();
    EXPECT_EQ(Listed(), QStringList{Q(u"拡張子")});
}

TEST_F(PresetsTest, ABlankNameIsRefusedAndNothingIsSaved) {
    Open();
    // Drops anything recorded while opening, so the count below covers the save alone.
    host = {};
    Answer("MNU_PresetSave", QStringLiteral("   "));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, u"プリセットの名前を入力してください。");
    EXPECT_EQ(Presets()->count(), 0);
    Answer("MNU_PresetSave", std::nullopt);
    EXPECT_EQ(Presets()->count(), 0);
    EXPECT_FALSE(temp.Exists("settings/rivenor.ini"));
}

}  // namespace
}  // namespace rivenor::testing
