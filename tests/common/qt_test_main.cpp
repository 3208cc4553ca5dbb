// GoogleTest main for suites that need a Qt event loop (QCoreApplication;
// QApplication for window tests, built as tavin_gui_test_main, where a QML
// warning fails the running test: common/qml_warnings.h).
// Coroutines are driven with QCoro::waitFor, which spins a nested loop.
#ifdef TAVIN_GUI_TEST_MAIN
#include "common/qml_warnings.h"

#include <QAccessible>
#include <QApplication>
#endif
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

int main(int argc, char **argv)
{
    // Inside the harness every test process gets its own config and data
    // directories, so suites running in parallel never share preference files.
    std::unique_ptr<QTemporaryDir> home;
    if (qEnvironmentVariableIsSet("TAVIN_HARNESS_INNER")) {
        home = std::make_unique<QTemporaryDir>(qEnvironmentVariable("TAVIN_HARNESS_WORK") + "/proc-XXXXXX");
        QDir(home->path()).mkpath("config");
        QDir(home->path()).mkpath("data");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home->path() + "/config"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home->path() + "/data"));
    }
#ifdef TAVIN_GUI_TEST_MAIN
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
#ifdef TAVIN_GUI_TEST_MAIN
    tavin::test::installQmlWarningCheck();
    // Window tests read the accessible tree as a tool does, so one is on from
    // the start (a test of the off state turns it off).
    QAccessible::setActive(true);
#endif
    return RUN_ALL_TESTS();
}
