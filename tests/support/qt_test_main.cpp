// Test entry: the web scheme is registered before the QApplication exists, as in the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "platform/thread.h"
#include "platform/web_profile.h"
#include "tests/support/temp_app_dir.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Without a display the tests still run, on Qt's offscreen platform (WebEngine and Ruffle
    // render there too).
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The user's data and settings folders (the .swf association, the web profile) are folders
    // of this test run, never the home folder of whoever runs the tests.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    platform::RegisterUrlSchemes();
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    // Downloads and reports a test started may still be under way: they end before the test
    // program does, so that none of them meets the program being torn down.
    testing_support::WaitForWorkers();
    return result;
}
