// The window tests run under Qt's offscreen platform with a fixed locale.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

#include "gui/termination_child.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("RIVENOR_TERMINATION_CHILD")) {
        return rivenor::testing::RunTerminationChild();
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
