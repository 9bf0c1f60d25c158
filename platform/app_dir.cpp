/*
 * Keeps the program folder as an absolute, cleaned path ending in a slash, behind a mutex because
 * workers read it.
 */
#include "platform/app_dir.h"

#include <QDir>
#include <QMutex>

namespace platform {
namespace {

QMutex appDirLock;
QString appDir;  // guarded by appDirLock: workers read it

}  // namespace

QString AppDir() {
    QMutexLocker lock(&appDirLock);
    return appDir;
}

void SetAppDir(const QString& dir) {
    QString path = QDir::cleanPath(QDir(dir).absolutePath());
    // A root path already ends in a slash, so it gets no second one.
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    QMutexLocker lock(&appDirLock);
    appDir = path;
}

}  // namespace platform
