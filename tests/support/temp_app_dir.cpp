/*
 * Makes a temporary program folder that links ruffle and brimlow.swf from the build's program
 * folder, and sets it as the program folder. It also provides waits that keep the Qt event loop
 * turning. WaitFor polls a condition until it holds or its deadline passes, and WaitForWorkers
 * uses it to wait up to a minute for every TThread to end. DoubleClick sends a full click, press,
 * double-click and release at one point.
 */
#include "tests/support/temp_app_dir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include "platform/app_dir.h"
#include "platform/thread.h"

namespace testing_support {

TempAppDir::TempAppDir() {
    if (!dir_.isValid())
        qFatal("cannot create a temporary program folder");
    for (const char* name : {"ruffle", "brimlow.swf"})
        QFile::link(BuildAppDir() + QLatin1String(name), path() + QLatin1String(name));
    platform::SetAppDir(dir_.path());
}

QString TempAppDir::path() const {
    return dir_.path() + QLatin1Char('/');
}

QString BuildAppDir() {
    return QStringLiteral(JOYPARLOR_BUILD_APP_DIR "/");
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Processing events between checks lets work posted to the main thread run while the test
        // waits.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

void WaitForWorkers() {
    if (!WaitFor([] { return TThread::RunningCount() == 0; }, 60000))
        ADD_FAILURE() << TThread::RunningCount() << " worker threads still running";
}

void DoubleClick(QWidget* widget, QPoint at) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

}  // namespace testing_support
