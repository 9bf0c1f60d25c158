#pragma once
// The settings record, loaded from and saved to the one row of table config.

#include <QString>

class TCatalogueConnection;

class TConfig final {
  public:
    qint32 SkinId = 0;
    bool ClientAutoUpdate = false;
    bool GameAutoUpdate = false;
    bool AutoDownload = false;
    bool UpdateHint = false;
    bool SwfAssign = false;
    QString UpdateInfo;
    QString UpdateFileList;
    bool UpdateIsDownload = false;
    bool UpdateIsSetup = false;
};

// Fills the record from the first row of config; returns false, leaving the record as it
// was, when the table has no row.
bool LoadConfigRecord(TCatalogueConnection& connection, TConfig& config);

// The statement that stores the record's skin and options (the update fields are written by
// the update check alone).
QString SaveConfigStatement(const TConfig& config);
void SaveConfigRecord(TCatalogueConnection& connection, const TConfig& config);

// The program's settings record, created at start-up; read by any part of the program.
extern TConfig* Config;
