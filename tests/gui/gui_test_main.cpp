// The window tests run under Qt's offscreen platform, with Japanese as the locale and
// for Qt's own texts, set up as the program sets them up.

#include <gtest/gtest.h>

#include <QApplication>

#include "gui/termination_child.h"
#include "gui/widgets/japanese_qt_texts.h"
#include "timestamp/times_undo.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    rivenor::UseJapaneseQtTexts();
    rivenor::RegisterTimesHistory();
    if (qEnvironmentVariableIsSet("RIVENOR_TERMINATION_CHILD")) {
        return rivenor::testing::RunTerminationChild();
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
