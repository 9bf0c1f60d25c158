#pragma once
// What a game download may do to the window: the download panel's progress, starting its game,
// and the status-bar notice of a queued download. Every call runs on the UI thread (the
// download hands it over and waits); the window registers itself, read on the UI thread only.

#include <QString>

class IGameDownloadView {
  public:
    virtual ~IGameDownloadView() = default;

    // The size announced, in bytes (-1: none announced).
    virtual void DownloadWorkBegin(qint64 announced) = 0;
    // The bytes received so far.
    virtual void DownloadWork(qint64 received) = 0;
    virtual void PlayGame(const QString& id, const QString& path) = 0;
    virtual void QueuedDownloadDone() = 0;
};

IGameDownloadView* GameDownloadView();
void SetGameDownloadView(IGameDownloadView* view);
