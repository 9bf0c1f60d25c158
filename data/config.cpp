/*
 * Reads the settings record from the config table and writes its skin and option fields back
 * through the shared connection. Loading copies each column into a TConfig. Saving builds one
 * update statement that leaves out the update fields, so the values loaded into those fields are
 * never written back here.
 */
#include "data/config.h"

#include "data/catalogue_connection.h"

TConfig* Config = nullptr;

bool LoadConfigRecord(TCatalogueConnection& connection, TConfig& config) {
    // The statement is in the program's dialect and is run by Execute. An empty table leaves the
    // recordset at its end at once.
    TRecordset rs = connection.Execute(QStringLiteral("select top 1 * from config"));
    if (rs.Eof())
        return false;
    // SkinId is read by position, as the first column of the row, not by name.
    config.SkinId = rs.Fields(0).AsInteger();
    config.ClientAutoUpdate = rs.Fields(QStringLiteral("ClientAutoUpdate")).AsBoolean();
    config.GameAutoUpdate = rs.Fields(QStringLiteral("GameAutoUpdate")).AsBoolean();
    config.AutoDownload = rs.Fields(QStringLiteral("AutoDownload")).AsBoolean();
    config.UpdateHint = rs.Fields(QStringLiteral("UpdateHint")).AsBoolean();
    config.SwfAssign = rs.Fields(QStringLiteral("SwfAssign")).AsBoolean();
    config.UpdateInfo = rs.Fields(QStringLiteral("UpdateInfo")).AsStringOrEmpty();
    config.UpdateFileList = rs.Fields(QStringLiteral("UpdateFileList")).AsStringOrEmpty();
    config.UpdateIsDownload = rs.Fields(QStringLiteral("UpdateIsDownload")).AsBoolean();
    config.UpdateIsSetup = rs.Fields(QStringLiteral("UpdateIsSetup")).AsBoolean();
    rs.Close();
    return true;
}

QString SaveConfigStatement(const TConfig& config) {
    // Yes/No columns store true as -1 and false as 0, so each option is written as one of those
    // numbers.
    auto b = [](bool value) { return value ? QStringLiteral("-1") : QStringLiteral("0"); };
    return QStringLiteral("update [config] set SkinId = ") + QString::number(config.SkinId) +
           QStringLiteral(", ClientAutoUpdate = ") + b(config.ClientAutoUpdate) +
           QStringLiteral(", GameAutoUpdate = ") + b(config.GameAutoUpdate) +
           QStringLiteral(", AutoDownload = ") + b(config.AutoDownload) +
           QStringLiteral(", UpdateHint = ") + b(config.UpdateHint) +
           QStringLiteral(", SwfAssign = ") + b(config.SwfAssign);
}

void SaveConfigRecord(TCatalogueConnection& connection, const TConfig& config) {
    connection.Execute(SaveConfigStatement(config));
}
