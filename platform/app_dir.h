#pragma once
// The program folder: the executable's folder, holding the catalogue, the cache folders, the
// Ruffle files and the stand-by movie. Paths end with "/".

#include <QString>

namespace platform {

QString AppDir();
// Set once at start-up from the executable's path; tests point it at a folder of their own.
void SetAppDir(const QString& dir);

inline QString PicDir() {
    return AppDir() + QStringLiteral("flashpic/");
}
inline QString SwfDir() {
    return AppDir() + QStringLiteral("swf/");
}
inline QString RuffleDir() {
    return AppDir() + QStringLiteral("ruffle/");
}

}  // namespace platform
