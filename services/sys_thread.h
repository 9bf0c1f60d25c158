#pragma once
// The service thread: one short job for the game site, then it frees itself. "Count" reports a
// start of the program and then looks for a new version, "DoHits" reports a game played,
// "DownloadUpdate" fetches the update file the user accepted. Nothing of it is shown except the
// update prompt; a failure ends it quietly.

#include <QString>
#include <QStringList>
#include <functional>

#include "platform/thread.h"

class TCatalogueConnection;

class TSysThread final : public TThread {
  public:
    // Created suspended; the starter sets the mode and what it needs, then resumes it.
    TSysThread();

    QString Url;
    QString Mode;  // "Count", "DoHits" or "DownloadUpdate", compared exactly
    QString GameId;
    QStringList UpdateParts;  // the fields of the version document
    // The catalogue whose settings row the update check reads and writes: the program's.
    TCatalogueConnection* Catalogue;

    // The program's own version, sent with the install report and compared with the site's.
    static QString ClientVersion() { return QStringLiteral("1.0RC"); }
    // The install-count address for this machine.
    static QString InstallCountUrl();

  protected:
    void Execute() override;

  private:
    void DoCount();
    void DoHits();
    void CheckUpdate();
    void ShowUpdateHint();
    void DownloadUpdate();
    void DownloadUpdateFile(const QString& name, const QString& localName);
};

// The fields of text between the separator: n separators give n + 1 fields ("a||" gives "a",
// "" and ""); an empty text gives none.
QStringList SplitString(const QString& text, QChar separator);

// The question of the update prompt, asked on the UI thread: true for Yes. The window sets it;
// without one the prompt is answered No.
using TUpdatePrompt = std::function<bool(const QString& text, const QString& caption)>;
void SetUpdatePrompt(TUpdatePrompt prompt);
