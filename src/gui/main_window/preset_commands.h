#pragma once
// The presets of the rename page: the submenu プリセット of ツール (MNU_Preset) with
// プリセットとして保存… (MNU_PresetSave) and プリセットの削除… (MNU_PresetDelete), and the
// drop-down PresetList on the page, which applies the one chosen. The presets live in the
// settings record, and each change is saved to the settings file at once.

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QWidget;

namespace rivenor {

class MessageHost;
class RenamePanel;
class SettingsStore;

class PresetCommands : public QObject {
    Q_OBJECT
public:
    PresetCommands(QWidget* window, QMenu* tools, RenamePanel& page, SettingsStore& settings,
                   MessageHost& host);

    // The drop-down and the delete item as the settings record has them (after loading).
    void Refresh();
    void SaveAsPreset();
    void DeletePreset();
    void ApplyPreset(const QString& name);

private:
    void SaveSettings();

    QWidget* window_;
    RenamePanel& page_;
    SettingsStore& settings_;
    MessageHost& host_;
    QAction* save_ = nullptr;
    QAction* delete_ = nullptr;
};

}  // namespace rivenor
