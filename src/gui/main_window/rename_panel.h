#pragma once
// The file-name page: the rule buttons and their inputs, the extension filter, the log
// switch and the lock. Each rule shows only its own inputs; the lock freezes the rule.

#include <QObject>
#include <array>

#include "gui/widgets/twips.h"
#include "rename/rename_run.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QValidator;

namespace rivenor {

class NumberingGroup;

class RenamePanel : public QObject {
    Q_OBJECT
public:
    // Twips the page is taller than its design: a row for the pattern boxes of rule 4 and a
    // row for the presets.
    static constexpr int kPatternRowHeight = 240;
    static constexpr int kPresetRowHeight = 390;
    static constexpr int kExtraPageHeight = kPatternRowHeight + kPresetRowHeight;

    // Creates the controls of the page inside `page` (Frame1(0)).
    RenamePanel(QWidget* page, const Twips& twips);

    // Start-up: Text1 to Text5 emptied, then rule 0 and the default options.
    void EmptyTexts();
    void SetDefaults();

    // The controls' values for a run, and the normalised texts that the run hands back.
    void FillOptions(RenameOptions& options) const;
    void WriteBack(const RenameOptions& options);
    // The inputs of a preset on the page: the rule, its options and texts, the filter.
    void ApplyOptions(const RenameOptions& options);

    QPushButton* RenameButton() const { return renameButton_; }
    QCheckBox* LogOutputBox() const { return logOutputBox_; }
    QCheckBox* ChkLock() const { return ruleLockBox_; }
    QCheckBox* IncludeDelimiterBox() const { return includeDelimiterBox_; }
    QCheckBox* UseRegexBox() const { return useRegexBox_; }
    QCheckBox* IgnoreCharFormsBox() const { return ignoreCharFormsBox_; }
    QLineEdit* Text(int number) const { return texts_[static_cast<std::size_t>(number - 1)]; }
    NumberingGroup* Numbering() const { return numbering_; }
    QComboBox* PresetList() const { return presetList_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build(QWidget* page);
    void OnRuleClick(int rule);
    void OnDeleteByClick(int mode);
    void OnIncludeDelimiterToggled();
    void OnRuleLockToggled();
    void SetSideCaptions();
    void BuildFindOptions(QWidget* page);
    // The pattern box beside rule 0's find text or rule 4's delimiter, or hidden.
    void PlaceFindOptions();
    int CheckedIndex(const QRadioButton* const* buttons, int count) const;

    Twips twips_;
    std::array<QRadioButton*, 5> ruleButtons_{};
    std::array<QRadioButton*, 2> partButtons_{}, positionButtons_{}, deleteByButtons_{},
        sideButtons_{};
    std::array<QLabel*, 3> fieldLabels_{};
    QLabel* deleteByLabel_ = nullptr;
    std::array<QLineEdit*, 5> texts_{};
    QWidget* addPanel_ = nullptr;
    QWidget* numberingPanel_ = nullptr;
    QWidget* partDeletePanel_ = nullptr;
    QCheckBox* includeDelimiterBox_ = nullptr;
    QCheckBox* logOutputBox_ = nullptr;
    QCheckBox* ruleLockBox_ = nullptr;
    QCheckBox* useRegexBox_ = nullptr;
    QCheckBox* ignoreCharFormsBox_ = nullptr;
    bool regexAvailable_ = true;
    QPushButton* renameButton_ = nullptr;
    QComboBox* presetList_ = nullptr;
    QValidator* text4Digits_ = nullptr;  // on Text4 while counting characters
    NumberingGroup* numbering_ = nullptr;
};

}  // namespace rivenor
