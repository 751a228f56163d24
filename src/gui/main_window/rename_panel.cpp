/*
 * Builds the file-name page from fixed twip positions and keeps its controls in step with the
 * chosen rule and way of deleting. The constructor creates the controls and then connects them;
 * checking another button, by hand or from code, runs OnRuleClick or OnDeleteByClick, which empty
 * texts, show or hide inputs and end in PlaceFindOptions. FillOptions reads the controls into a
 * RenameOptions for a run, WriteBack returns three texts from it, and ApplyOptions puts a preset
 * on the page. Because those handlers clear texts, code that loads values must check the buttons
 * before it sets the texts.
 */
#include "gui/main_window/rename_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>

#include "gui/main_window/numbering_group.h"
#include "gui/widgets/control_values.h"
#include "gui/widgets/option_group.h"
#include "gui/widgets/qt_strings.h"
#include "gui/widgets/window_layout.h"
#include "platform/regex.h"

namespace rivenor {

namespace {

// Lets only the digits 0 to 9 in, whether typed or pasted.
class DigitValidator : public QValidator {
public:
    using QValidator::QValidator;
    // One character that is not a digit refuses the whole edit, so pasting "1a" changes nothing.
    // Full-width digits fall outside the range too, and empty text passes, which lets the field be
    // cleared.
    State validate(QString& input, int&) const override {
        for (const QChar c : input) {
            if (c < u'0' || c > u'9') return Invalid;
        }
        return Acceptable;
    }
};

constexpr int kDelimiterWidth = 1470;
constexpr int kCountWidth = 255;
constexpr int kDelimiterMaxLength = 260;
constexpr int kPageHeight = 3255;  // twips: Frame1's design height

QWidget* MakePanel(QWidget* parent, const char* name, const QRect& place) {
    auto* panel = PlaceControl<QWidget>(parent, QLatin1String(name), place);
    panel->setAutoFillBackground(true);
    return panel;
}

}  // namespace

RenamePanel::RenamePanel(QWidget* page, const Twips& twips) : QObject(page), twips_(twips) {
    Build(page);

    // toggled fires for the button that goes off as well as the one that goes on; acting on the
    // latter alone clears and lays out the page once per switch. Choosing the rule already checked
    // emits nothing and keeps the texts.
    for (int i = 0; i < 5; ++i) {
        connect(ruleButtons_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) OnRuleClick(i);
        });
    }
    for (int i = 0; i < 2; ++i) {
        connect(deleteByButtons_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) OnDeleteByClick(i);
        });
    }
    connect(includeDelimiterBox_, &QCheckBox::stateChanged, this,
            [this] { OnIncludeDelimiterToggled(); });
    connect(ruleLockBox_, &QCheckBox::stateChanged, this, [this] { OnRuleLockToggled(); });
    // The character-form option is greyed while this box is plainly checked; a half-checked box
    // leaves it enabled.
    connect(useRegexBox_, &QCheckBox::stateChanged, this, [this] {
        // A saved choice the system cannot serve shows as off.
        if (!regexAvailable_ && CheckValue(useRegexBox_) != 0) SetCheckValue(useRegexBox_, 0);
        ignoreCharFormsBox_->setEnabled(CheckValue(useRegexBox_) != 1);
    });
    Text(1)->installEventFilter(this);
    Text(3)->setValidator(new DigitValidator(Text(3)));
    // Only created here: OnDeleteByClick attaches it while counting characters and detaches it for
    // a delimiter. Text4 is its parent and so deletes it.
    text4Digits_ = new DigitValidator(Text(4));
}

void RenamePanel::Build(QWidget* page) {
    const Twips& t = twips_;
    static const char16_t* const kRules[] = {
        u"ファイル名の置換", u"ファイル名に文字列を追加", u"ファイル名を連番で付け直す",
        u"ファイル名を逆順に付け直す", u"ファイル名の部分削除"};
    // Rows are 240 twips apart and 255 high, so neighbours overlap by 15. Rule 4 starts at 240 +
    // 240 * 4 = 1200 and ends at 1455, past the top of Picture6 at 1440.
    for (int i = 0; i < 5; ++i) {
        ruleButtons_[i] = PlaceControl<QRadioButton>(page, IndexedName("Option2", i),
                                                     t.Rect(120, 240 + 240 * i, 2655, 255),
                                                     QString::fromUtf16(kRules[i]));
    }

    QWidget* partPanel = MakePanel(page, "Picture3", t.Rect(2880, 240, 1335, 495));
    partButtons_[0] =
        PlaceControl<QRadioButton>(partPanel, IndexedName("Option3", 0), t.Rect(0, 0, 1335, 255),
                                   QStringLiteral("拡張子は除く"));
    partButtons_[1] =
        PlaceControl<QRadioButton>(partPanel, IndexedName("Option3", 1), t.Rect(0, 240, 1335, 255),
                                   QStringLiteral("拡張子のみ"));

    PlaceSizedLabel(page, QStringLiteral("Label3"), t.Point(2880, 840),
                    QStringLiteral("拡張子の指定"));
    texts_[4] =
        PlaceControl<QLineEdit>(page, QStringLiteral("Text5"), t.Rect(2880, 1080, 1215, 270));

    fieldLabels_[0] = PlaceControl<QLabel>(
        page, IndexedName("Label1", 0), t.Rect(120, 1605, 1095, 255), QStringLiteral("対象文字列"));
    fieldLabels_[1] = PlaceControl<QLabel>(
        page, IndexedName("Label1", 1), t.Rect(120, 1965, 1095, 255), QStringLiteral("変換文字列"));
    texts_[0] =
        PlaceControl<QLineEdit>(page, QStringLiteral("Text1"), t.Rect(1080, 1560, 1455, 270));
    texts_[1] =
        PlaceControl<QLineEdit>(page, QStringLiteral("Text2"), t.Rect(1080, 1920, 1455, 270));
    renameButton_ =
        PlaceControl<QPushButton>(page, QStringLiteral("Command1"), t.Rect(2880, 1560, 1215, 975),
                                  QStringLiteral("変換開始(&G)"));

    // Picture4 and Picture5 start at the same point, and Picture6 covers it as well; OnRuleClick
    // shows at most one of the three.
    addPanel_ = MakePanel(page, "Picture4", t.Rect(120, 1920, 1335, 495));
    positionButtons_[0] =
        PlaceControl<QRadioButton>(addPanel_, IndexedName("Option4", 0), t.Rect(0, 0, 1335, 255),
                                   QStringLiteral("先頭に追加"));
    positionButtons_[1] =
        PlaceControl<QRadioButton>(addPanel_, IndexedName("Option4", 1), t.Rect(0, 240, 1335, 255),
                                   QStringLiteral("末尾に追加"));

    numberingPanel_ = MakePanel(page, "Picture5", t.Rect(120, 1920, 2655, 1215));
    fieldLabels_[2] = PlaceControl<QLabel>(numberingPanel_, IndexedName("Label1", 2),
                                           t.Rect(0, 45, 1095, 255), QStringLiteral("桁数"));
    texts_[2] =
        PlaceControl<QLineEdit>(numberingPanel_, QStringLiteral("Text3"), t.Rect(960, 0, 255, 270));
    // One character together with the digit validator means 0 to 9, or an empty field for no zero
    // padding, as the notes below tell the user.
    texts_[2]->setMaxLength(1);
    PlaceControl<QLabel>(numberingPanel_, IndexedName("Label2", 0), t.Rect(0, 360, 2655, 255),
                         QStringLiteral("桁数は0フォーマットの桁数です。"));
    PlaceControl<QLabel>(numberingPanel_, IndexedName("Label2", 1), t.Rect(0, 600, 3735, 255),
                         QStringLiteral("0フォーマットをしない場合は、"));
    PlaceControl<QLabel>(numberingPanel_, IndexedName("Label2", 2), t.Rect(0, 840, 3735, 255),
                         QStringLiteral("空欄にして下さい。"));

    partDeletePanel_ = MakePanel(page, "Picture6", t.Rect(120, 1440, 2655, 1695));
    deleteByButtons_[0] =
        PlaceControl<QRadioButton>(partDeletePanel_, IndexedName("Option5", 0),
                                   t.Rect(0, 120, 1455, 255), QStringLiteral("区切り文字列"));
    deleteByButtons_[1] =
        PlaceControl<QRadioButton>(partDeletePanel_, IndexedName("Option5", 1),
                                   t.Rect(1440, 120, 975, 255), QStringLiteral("文字数"));
    QWidget* deleteDetailPanel =
        MakePanel(partDeletePanel_, "Picture7", t.Rect(0, 360, 2655, 1335));
    deleteByLabel_ = PlaceControl<QLabel>(deleteDetailPanel, QStringLiteral("Label4"),
                                          t.Rect(0, 165, 1095, 255), QStringLiteral("区切文字列"));
    texts_[3] = PlaceControl<QLineEdit>(deleteDetailPanel, QStringLiteral("Text4"),
                                        t.Rect(960, 120, kDelimiterWidth, 270));
    // Created without captions: the wording depends on the way of deleting, so OnDeleteByClick
    // fills it in.
    sideButtons_[0] = PlaceControl<QRadioButton>(deleteDetailPanel, IndexedName("Option6", 0),
                                                 t.Rect(0, 480, 2655, 255));
    sideButtons_[1] = PlaceControl<QRadioButton>(deleteDetailPanel, IndexedName("Option6", 1),
                                                 t.Rect(0, 720, 2655, 255));
    includeDelimiterBox_ =
        PlaceControl<QCheckBox>(deleteDetailPanel, QStringLiteral("Check1"),
                                t.Rect(0, 1080, 1935, 255), QStringLiteral("入力文字列を含む"));

    logOutputBox_ = PlaceControl<QCheckBox>(
        page, QStringLiteral("Check5"), t.Rect(3000, 2640, 975, 255), QStringLiteral("ログ出力"));
    ruleLockBox_ = PlaceControl<QCheckBox>(page, QStringLiteral("chkLock"),
                                           t.Rect(3000, 2895, 855, 255), QStringLiteral("ロック"));

    // Below the pattern boxes' row, in a row the page grows by.
    PlaceSizedLabel(page, QStringLiteral("lblPreset"),
                    t.Point(120, kPageHeight + kPatternRowHeight + 90),
                    QStringLiteral("プリセット"));
    presetList_ =
        PlaceControl<QComboBox>(page, QStringLiteral("PresetList"),
                                t.Rect(1080, kPageHeight + kPatternRowHeight + 45, 3135, 300));
    presetList_->setPlaceholderText(QStringLiteral("（保存したプリセットを適用）"));
    presetList_->setAccessibleName(QStringLiteral("プリセット"));
    // Below the design's controls, while rule 2 or 3 is chosen.
    numbering_ = new NumberingGroup(page, t, kPageHeight + kExtraPageHeight);
    BuildFindOptions(page);

    // Captions start at the top of their labels, which sit a little below the text
    // boxes they name, so both line up.
    for (QLabel* label : page->findChildren<QLabel*>())
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The deletion panel reaches a pixel into the last rule button: keep the buttons on top.
    for (QRadioButton* button : ruleButtons_) button->raise();

    // Each set of option buttons is a group of its own, nested panels or not.
    GroupButtons(this, ruleButtons_);
    GroupButtons(this, partButtons_);
    GroupButtons(this, positionButtons_);
    GroupButtons(this, deleteByButtons_);
    GroupButtons(this, sideButtons_);
}

// Beyond the design: how rule 0 finds its text and rule 4 its delimiter. One pattern box
// serves both, moved to the rule shown; rule 4's sits below the deletion panel, in the row
// the page has grown by.
void RenamePanel::BuildFindOptions(QWidget* page) {
    const Twips& t = twips_;
    useRegexBox_ = PlaceControl<QCheckBox>(
        page, QStringLiteral("UseRegex"), t.Rect(120, 2280, 1455, 255), QStringLiteral("正規表現"));
    ignoreCharFormsBox_ =
        PlaceControl<QCheckBox>(page, QStringLiteral("IgnoreCharForms"),
                                t.Rect(120, 2520, 2655, 255), QStringLiteral("文字種の違いを無視"));
    ignoreCharFormsBox_->setToolTip(QStringLiteral(
        "全角と半角、大文字と小文字、濁点の表し方などが違っても同じ文字として探します。"));
    regexAvailable_ = platform::RegexAvailable();
    if (regexAvailable_) {
        useRegexBox_->setToolTip(
            QStringLiteral("対象文字列（部分削除では区切文字列）を正規表現として探します。"
                           "変換文字列では $1～$9 が括弧の中、$0 が見つかった全体になります。"));
    } else {
        // A disabled box can still be checked from code, as when a saved choice is loaded; the
        // stateChanged handler then puts it back to off.
        useRegexBox_->setEnabled(false);
        useRegexBox_->setToolTip(
            QStringLiteral("このシステムには正規表現の機能（icu.dll、Windows 10 バージョン 1903 "
                           "以降に付属）がないため使えません。"));
    }
}

// The result depends on both the rule and the way of deleting, which is why both click handlers
// call this last.
void RenamePanel::PlaceFindOptions() {
    const int rule = CheckedIndex(ruleButtons_.data(), kRuleCount);
    const bool byDelimiter = rule == 4 && deleteByButtons_[0]->isChecked();
    // Hiding leaves the check mark as it is, so a choice made for rule 0 is there again for rule
    // 4's delimiter, and FillOptions reads it whatever rule is shown.
    useRegexBox_->setVisible(rule == 0 || byDelimiter);
    ignoreCharFormsBox_->setVisible(rule == 0);
    // Picture6 ends at 1440 + 1695 = 3135 twips, so 3150 puts the box just below it; with its
    // height of 255 it ends at 3405, inside the added row that reaches 3255 + 240 = 3495.
    useRegexBox_->move(twips_(120), twips_(rule == 4 ? 3150 : 2280));
}

// Clears the extension filter too, which OnRuleClick leaves alone.
void RenamePanel::EmptyTexts() {
    for (QLineEdit* text : texts_) text->clear();
}

// Works through the handlers: checking rule 0 lays out the page and clears Text1 to Text4. A
// button that is already checked emits nothing, so EmptyTexts is needed where the texts must be
// empty for certain.
void RenamePanel::SetDefaults() {
    ruleButtons_[0]->setChecked(true);
    partButtons_[0]->setChecked(true);
    positionButtons_[0]->setChecked(true);
    SetCheckValue(includeDelimiterBox_, 1);
    deleteByButtons_[0]->setChecked(true);
    sideButtons_[0]->setChecked(true);
}

// Lays the page out for one rule. The texts go because Text1 changes its meaning with the rule;
// the extension filter in Text5 stays.
void RenamePanel::OnRuleClick(int rule) {
    for (int n = 1; n <= 4; ++n) Text(n)->clear();
    Text(1)->setVisible(rule <= 2);
    Text(2)->setVisible(rule == 0);
    static const char16_t* const kTargetCaptions[] = {u"対象文字列", u"追加文字列", u"固定文字列"};
    // The table has three captions, so the index must not pass 2; rules 3 and 4 hide the label and
    // leave its old text.
    if (rule <= 2) fieldLabels_[0]->setText(QString::fromUtf16(kTargetCaptions[rule]));
    fieldLabels_[0]->setVisible(rule <= 2);
    fieldLabels_[1]->setVisible(rule == 0);
    addPanel_->setVisible(rule == 1);
    numberingPanel_->setVisible(rule == 2);
    partDeletePanel_->setVisible(rule == 4);
    // Button numbers double as RenameRule values here and in FillOptions and ApplyOptions, so the
    // buttons and the enumeration must keep the same order.
    numbering_->ShowFor(static_cast<RenameRule>(rule));
    if (rule == 0) {
        partButtons_[1]->setEnabled(true);
    } else {
        // Outside rule 0 the scope is fixed to the first button. It is checked before the second
        // is greyed, or a chosen 拡張子のみ would stay in force where the user cannot change it. Going
        // back to rule 0 frees the second button but keeps the first one checked.
        partButtons_[0]->setChecked(true);
        partButtons_[1]->setEnabled(false);
    }
    PlaceFindOptions();
}

// Mode 0 takes a delimiter, mode 1 a number of characters. Text4 serves both, so it is emptied
// first: otherwise an old delimiter "abc" would be cut to "a" by the maximum length of 1 and stand
// there as a count.
void RenamePanel::OnDeleteByClick(int mode) {
    QLineEdit* text4 = Text(4);
    text4->clear();
    const bool byCount = mode == 1;
    deleteByLabel_->setText(byCount ? QStringLiteral("文字数") : QStringLiteral("区切文字列"));
    text4->resize(twips_(byCount ? kCountWidth : kDelimiterWidth), text4->height());
    text4->setMaxLength(byCount ? 1 : kDelimiterMaxLength);
    // A null validator detaches the old one without deleting it; the object stays with its parent
    // Text4 for the next switch to counting.
    text4->setValidator(byCount ? text4Digits_ : nullptr);
    if (byCount) {
        sideButtons_[0]->setText(QStringLiteral("先頭から文字数分を削除"));
        sideButtons_[1]->setText(QStringLiteral("末尾から文字数分を削除"));
    } else {
        SetSideCaptions();
    }
    includeDelimiterBox_->setVisible(!byCount);
    PlaceFindOptions();
}

// 以前 and 以降 take the delimiter along, より前 and より後 leave it. For the name "ab_cd" and the delimiter
// "_", the first caption promises "cd" when the box is checked and "_cd" when it is not.
void RenamePanel::SetSideCaptions() {
    const bool including = CheckValue(includeDelimiterBox_) == 1;
    sideButtons_[0]->setText(including ? QStringLiteral("以前の文字列を削除")
                                       : QStringLiteral("より前の文字列を削除"));
    sideButtons_[1]->setText(including ? QStringLiteral("以降の文字列を削除")
                                       : QStringLiteral("より後の文字列を削除"));
}

void RenamePanel::OnIncludeDelimiterToggled() { SetSideCaptions(); }

// The lock stops clicks only: ApplyOptions can still change the rule from code, and FillOptions
// reports the greyed state to the run. A half-checked lock counts as open.
void RenamePanel::OnRuleLockToggled() {
    const bool locked = CheckValue(ruleLockBox_) == 1;
    for (QRadioButton* button : ruleButtons_) button->setEnabled(!locked);
}

// Text1 selects its whole text when it gets the focus, once the focus event (and the
// click that caused it) is through; Enter moves on to the start button.
bool RenamePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text(1)) {
        if (event->type() == QEvent::FocusIn) {
            QMetaObject::invokeMethod(Text(1), &QLineEdit::selectAll, Qt::QueuedConnection);
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Return is the main key, Enter the one on the keypad. The focus moves to the button
            // without pressing it, and returning true keeps the key from the line edit.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                renameButton_->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// Falls back to 0 when nothing is checked, so the result can be used as an index at once.
int RenamePanel::CheckedIndex(const QRadioButton* const* buttons, int count) const {
    for (int i = 0; i < count; ++i) {
        if (buttons[i]->isChecked()) return i;
    }
    return 0;
}

// The controls' values as the run takes them: the second button of a pair is the other
// choice, and a check box counts only when it is plainly checked (a greyed box is not).
void RenamePanel::FillOptions(RenameOptions& options) const {
    const int rule = CheckedIndex(ruleButtons_.data(), kRuleCount);
    const auto second = [this](const auto& pair) { return CheckedIndex(pair.data(), 2) == 1; };
    options.Rule = static_cast<RenameRule>(rule);
    options.RuleButtonsEnabled = ruleButtons_[static_cast<std::size_t>(rule)]->isEnabled();
    options.ExtensionScope = second(partButtons_) ? NamePart::Extension : NamePart::Base;
    options.AddPosition = second(positionButtons_) ? AddAt::End : AddAt::Front;
    options.TargetText = ToU16(Text(1)->text());
    options.ReplacementText = ToU16(Text(2)->text());
    // The digits and the count go over as text, unconverted, so an empty field remains distinct
    // from 0.
    options.DigitsText = ToU16(Text(3)->text());
    options.DeleteText = ToU16(Text(4)->text());
    options.ExtensionFilter = ToU16(Text(5)->text());
    options.DeleteBy = second(deleteByButtons_) ? DeleteMeasure::Count : DeleteMeasure::Delimiter;
    options.DeleteSide = second(sideButtons_) ? PartSide::After : PartSide::Before;
    options.IncludeDelimiter = CheckValue(includeDelimiterBox_) == 1;
    options.WriteLog = CheckValue(logOutputBox_) == 1;
    numbering_->FillOptions(options);
    options.UseRegex = regexAvailable_ && CheckValue(useRegexBox_) == 1;
    options.IgnoreCharForms = CheckValue(ignoreCharFormsBox_) == 1;
}

// The reverse of FillOptions for a preset, apart from the log switch and the lock, which stay as
// the user has them. A rule with no button leaves the page wholly unchanged.
void RenamePanel::ApplyOptions(const RenameOptions& options) {
    const auto rule = static_cast<std::size_t>(options.Rule);
    if (rule >= ruleButtons_.size()) return;
    // The rule first and the way of deleting next: choosing either empties the texts.
    ruleButtons_[rule]->setChecked(true);
    deleteByButtons_[options.DeleteBy == DeleteMeasure::Count ? 1 : 0]->setChecked(true);
    // For other rules OnRuleClick has greyed the extension choice and checked the first button;
    // applying a stored Extension there would override that.
    if (options.Rule == RenameRule::Replace)
        partButtons_[options.ExtensionScope == NamePart::Extension ? 1 : 0]->setChecked(true);
    positionButtons_[options.AddPosition == AddAt::End ? 1 : 0]->setChecked(true);
    sideButtons_[options.DeleteSide == PartSide::After ? 1 : 0]->setChecked(true);
    SetCheckValue(includeDelimiterBox_, options.IncludeDelimiter ? 1 : 0);
    Text(1)->setText(ToQString(options.TargetText));
    Text(2)->setText(ToQString(options.ReplacementText));
    Text(3)->setText(ToQString(options.DigitsText));
    // The way of deleting must be in place by now, because its maximum length, 1 or 260, cuts what
    // is set here.
    Text(4)->setText(ToQString(options.DeleteText));
    Text(5)->setText(ToQString(options.ExtensionFilter));
    NumberingSettings numbering;
    numbering.SortOrder = static_cast<std::int32_t>(options.SortOrder);
    numbering.StartNumber = options.StartNumber;
    numbering.NumberStep = options.NumberStep;
    numbering.FreeNamesFirst = options.FreeNamesFirst ? 1 : 0;
    numbering_->Apply(numbering);
    // Without the regex engine the preset's choice is passed over and the box keeps its state.
    if (regexAvailable_) SetCheckValue(useRegexBox_, options.UseRegex ? 1 : 0);
    SetCheckValue(ignoreCharFormsBox_, options.IgnoreCharForms ? 1 : 0);
}

// The filter, the delete text and the digits come back from the run; Text1 and Text2 stay just as
// typed.
void RenamePanel::WriteBack(const RenameOptions& options) {
    Text(5)->setText(ToQString(options.ExtensionFilter));
    Text(4)->setText(ToQString(options.DeleteText));
    Text(3)->setText(ToQString(options.DigitsText));
}

}  // namespace rivenor
