/*
 * Finds the catalogue in the program folder and opens it on the shared connection, but only after
 * checking that the file exists.
 */
#include "data/game_data_module.h"

#include <QFileInfo>

#include "platform/app_dir.h"

TMyDM* MyDM = nullptr;

QString TMyDM::CataloguePath() {
    return platform::AppDir() + QStringLiteral("flash.mdb");
}

bool TMyDM::DataModuleCreate() {
    const QString path = CataloguePath();
    if (!QFileInfo::exists(path))
        return false;
    adoConn.Open(path);
    return true;
}
