#pragma once
// The service thread: one short job for the game site, then it frees itself. "Count" reports a
// start of the program, "DoHits" a game played. Nothing of it is shown; a failure ends it
// quietly.

#include <QString>
#include <QStringList>

#include "platform/thread.h"

class TSysThread final : public TThread {
  public:
    // Created suspended; the starter sets the mode and what it needs, then resumes it.
    TSysThread();

    QString Url;
    QString Mode;  // "Count", "DoHits" or "DownloadUpdate", compared exactly
    QString GameId;
    QStringList UpdateParts;

    // The program's own version, sent with the install report.
    static QString ClientVersion() { return QStringLiteral("1.0RC"); }
    // The install-count address for this machine.
    static QString InstallCountUrl();

  protected:
    void Execute() override;

  private:
    void DoCount();
    void DoHits();
};
