#pragma once
// The download of one game file: the whole body into memory, then written to the cache folder
// through a temporary file, the game marked as cached, and then its game started (or, for a
// queued download, a notice in the status bar). One download at a time shows its progress:
// the one that claims the shared busy flag.

#include <QString>
#include <atomic>

#include "platform/thread.h"

class TCatalogueConnection;

class TDownloadSwf final : public TThread {
  public:
    // Created suspended; the opener fills the fields and resumes it. It frees itself.
    TDownloadSwf();

    QString Url;
    QString LocalFile;
    QString GameId;
    bool Queued = false;
    std::atomic<bool>* SwfDownloadBusy = nullptr;  // the window's flag
    TCatalogueConnection* Catalogue = nullptr;

  protected:
    void Execute() override;

  private:
    void DownloadAndPlay();
    void DownloadQueued();
    // Downloads, writes the file and marks the game; false when any of it failed.
    bool fetchAndStore(bool showProgress);
};

// "25%" for 250 of 1000: the whole percent of the position within the maximum, no fraction.
QString ProgressPercent(qint64 position, qint64 maximum);
