/*
 * Lets the user save the page's rename options under a name, bring them back and delete them. The
 * settings store holds the list of presets; the page's combo box is only a copy of their names,
 * rebuilt after each change. Saving and deleting follow one path: ask in a dialog, edit the stored
 * list, rebuild the combo box, then write the file. Choosing a name in the combo box turns the
 * stored fields back into options and hands them to the page.
 */
#include "gui/main_window/preset_commands.h"

#include <QAction>
#include <QComboBox>
#include <QInputDialog>
#include <QMenu>
#include <algorithm>

#include "common/host.h"
#include "common/strings.h"
#include "gui/main_window/rename_panel.h"
#include "gui/widgets/qt_strings.h"
#include "rename/preset_fields.h"
#include "settings/settings_store.h"

namespace rivenor {

namespace {

// Line breaks cannot be typed into the box, but can be pasted; a name is one line.
std::u16string OneLineName(const QString& text) {
    // Each character is replaced singly, so the length stays: a pasted "a\r\nb" becomes "a", two
    // spaces, "b".
    std::u16string name = ToU16(text);
    for (char16_t& c : name) {
        if (c == u'\r' || c == u'\n' || c == u'\t') c = u' ';
    }
    return name;
}

}  // namespace

// The page, settings and host are kept as references and must outlive this object.
PresetCommands::PresetCommands(QWidget* window, QMenu* tools, RenamePanel& page,
                               SettingsStore& settings, MessageHost& host)
    : QObject(window), window_(window), page_(page), settings_(settings), host_(host) {
    QMenu* presets = tools->addMenu(QStringLiteral("プリセット"));
    presets->setObjectName(QStringLiteral("MNU_Preset"));
    presets->menuAction()->setObjectName(QStringLiteral("MNU_Preset"));
    save_ = presets->addAction(QStringLiteral("プリセットとして保存…"));
    save_->setObjectName(QStringLiteral("MNU_PresetSave"));
    delete_ = presets->addAction(QStringLiteral("プリセットの削除…"));
    delete_->setObjectName(QStringLiteral("MNU_PresetDelete"));
    connect(save_, &QAction::triggered, this, [this] { SaveAsPreset(); });
    connect(delete_, &QAction::triggered, this, [this] { DeletePreset(); });
    // activated comes only from a choice by the user, so the index changes made in code here do
    // not overwrite the page's inputs.
    connect(page_.PresetList(), &QComboBox::activated, this, [this](int index) {
        if (index >= 0) ApplyPreset(page_.PresetList()->itemText(index));
    });
    Refresh();
}

void PresetCommands::Refresh() {
    QComboBox* list = page_.PresetList();
    // Remembered before clear() drops it, so that the same preset can be chosen again afterwards.
    const QString shown = list->currentText();
    list->clear();
    for (const RenamePreset& preset : settings_.Current().Presets) {
        list->addItem(ToQString(preset.Name));
    }
    // Filling an empty combo box selects its first item. When the remembered name is gone,
    // findText gives -1, which clears that selection instead of showing a preset nobody chose.
    list->setCurrentIndex(list->findText(shown, Qt::MatchExactly));
    list->setEnabled(list->count() > 0);
    delete_->setEnabled(list->count() > 0);
}

void PresetCommands::SaveAsPreset() {
    QInputDialog dialog(window_);
    dialog.setObjectName(QStringLiteral("PresetNameDialog"));
    dialog.setWindowTitle(QStringLiteral("Rivenor"));
    dialog.setLabelText(QStringLiteral("プリセットの名前："));
    dialog.setOkButtonText(QStringLiteral("保存"));
    dialog.setCancelButtonText(QStringLiteral("キャンセル"));
    dialog.setTextValue(page_.PresetList()->currentText());
    if (dialog.exec() != QDialog::Accepted) return;
    const std::u16string name = OneLineName(dialog.textValue());
    // Trimming serves only this test. The name itself keeps its outer spaces, so " a" and "a" are
    // two presets.
    if (TrimSpaces(name).empty()) {
        host_.ShowMessage(Notice(u"プリセットの名前を入力してください。", MessageIcon::Error));
        return;
    }
    RenamePresets& presets = settings_.Edit().Presets;
    RenameOptions options;
    page_.FillOptions(options);
    RenamePreset preset{name, PresetFieldsOf(options)};
    // Names are compared exactly. A match is replaced in its place after a yes, keeping its
    // position in the list; a new name goes to the end.
    const auto same = std::find_if(presets.begin(), presets.end(),
                                   [&](const RenamePreset& p) { return p.Name == name; });
    if (same != presets.end()) {
        const std::u16string question = u"プリセット「" + name + u"」を置き換えますか?";
        // Any other answer leaves the list as it was and writes no file.
        if (host_.ShowMessage(Question(question, MessageIcon::Question)) != kAnswerYes) return;
        *same = std::move(preset);
    } else {
        presets.push_back(std::move(preset));
    }
    Refresh();
    // Refresh restores the name shown before, so the preset just saved has to be selected here.
    page_.PresetList()->setCurrentIndex(page_.PresetList()->findText(ToQString(name)));
    SaveSettings();
}

void PresetCommands::DeletePreset() {
    const RenamePresets& presets = settings_.Current().Presets;
    // Besides having nothing to delete, an empty list would make names[0] below out of range.
    if (presets.empty()) return;
    QStringList names;
    for (const RenamePreset& preset : presets) names.push_back(ToQString(preset.Name));
    QInputDialog dialog(window_);
    dialog.setObjectName(QStringLiteral("PresetDeleteDialog"));
    dialog.setWindowTitle(QStringLiteral("Rivenor"));
    dialog.setLabelText(QStringLiteral("削除するプリセット："));
    dialog.setComboBoxItems(names);
    dialog.setComboBoxEditable(false);
    dialog.setOkButtonText(QStringLiteral("削除"));
    dialog.setCancelButtonText(QStringLiteral("キャンセル"));
    const int shown = names.indexOf(page_.PresetList()->currentText());
    // The preset shown on the page is offered first. With none shown, indexOf gives -1, raised to
    // 0: the first name.
    dialog.setTextValue(names[std::max<qsizetype>(shown, 0)]);
    if (dialog.exec() != QDialog::Accepted) return;
    const std::u16string name = ToU16(dialog.textValue());
    RenamePresets& edited = settings_.Edit().Presets;
    // Removes every preset of that name, not just the first.
    edited.erase(std::remove_if(edited.begin(), edited.end(),
                                [&](const RenamePreset& p) { return p.Name == name; }),
                 edited.end());
    Refresh();
    SaveSettings();
}

// A name no longer in the list changes nothing on the page.
void PresetCommands::ApplyPreset(const QString& name) {
    const RenamePreset* preset = FindPreset(settings_.Current().Presets, ToU16(name));
    if (preset == nullptr) return;
    page_.ApplyOptions(OptionsOfPreset(preset->Fields));
}

// Kept in memory when the file cannot be written: the save at shut-down tries again, and
// says where the settings went.
void PresetCommands::SaveSettings() {
    if (settings_.Save()) return;
    host_.ShowMessage(
        Notice(u"設定ファイル「" + settings_.Path() + u"」にプリセットを保存出来ませんでした。",
               MessageIcon::Warning));
}

}  // namespace rivenor
