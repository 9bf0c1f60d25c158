// Test entry: the web scheme is registered before the QApplication exists, as in the program.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/web_profile.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    platform::RegisterUrlSchemes();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
