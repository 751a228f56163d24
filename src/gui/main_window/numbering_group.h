#pragma once
// The group box 「番号と順番」 of the file-name page, shown below the rules' own inputs
// while rule 2 or 3 is chosen: the order of the targets (SortOrder), and for rule 2 the
// first number (StartNumber), the step (NumberStep) and whether names held by other
// targets are freed first (FreeNamesFirst). Its defaults give the rules' first behaviour.

#include <QObject>

#include "gui/widgets/twips.h"
#include "rename/rename_options.h"
#include "settings/settings.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QSpinBox;
class QWidget;

namespace rivenor {

class NumberingGroup : public QObject {
    Q_OBJECT
public:
    // Creates the group in `page`, its top at `top` (twips), hidden.
    NumberingGroup(QWidget* page, const Twips& twips, int top);

    // Shows what `rule` uses of the group, or nothing.
    void ShowFor(RenameRule rule);
    // The pixels the group takes below the page's design while shown; 0 while hidden.
    int Room() const;

    void FillOptions(RenameOptions& options) const;
    void Apply(const NumberingSettings& settings);
    void Store(NumberingSettings& settings) const;

    QComboBox* SortOrderBox() const { return sortOrder_; }

signals:
    // The room changed: the page and the window make it.
    void roomChanged();
    // A value the preview follows changed.
    void changed();

private:
    Twips twips_;
    QGroupBox* group_ = nullptr;
    QComboBox* sortOrder_ = nullptr;
    QSpinBox* startNumber_ = nullptr;
    QSpinBox* numberStep_ = nullptr;
    QWidget* numberRows_ = nullptr;  // for rule 2: start, step and freed names
    QCheckBox* freeNamesFirst_ = nullptr;
    int shownRoom_ = 0;
    int top_ = 0;  // pixels: where the group is shown
};

}  // namespace rivenor
