#pragma once
// The page worker: reads one page of a category's games, lists them in the thumbnail grid,
// shows the cached thumbnails and hands the missing ones to a download pool.

#include <QImage>
#include <QString>
#include <functional>

#include "platform/thread.h"

class IThumbnailView;
class TCatalogueConnection;

// The hand-over record of one missing thumbnail, zero-filled before use; texts are UTF-8.
struct TPicTask {
    char Url[257];
    char LocalFile[257];
    char GameId[33];
    qint32 Row;
};

class TShowPicThread final : public TThread {
  public:
    static constexpr int PageSize = 50;

    // Starts at once and frees itself when done. The load number tells this load from later ones.
    TShowPicThread(TCatalogueConnection& catalogue, QString className, int page, int loadNumber);

    // Decodes the file on the calling thread, then puts the picture into the row on the UI
    // thread if the row still shows the game.
    static void ShowThumb(const QString& fileName, const QString& gameId, int row);

    static QImage LoadThumb(const QString& fileName);
    static QImage LoadJpeg(const QByteArray& stream);
    static QImage LoadGif(const QByteArray& stream);

  protected:
    void Execute() override;

  private:
    void LoadPage(const QString& className, int page);
    // Runs fn on the UI thread if this load is still the latest; returns whether it ran.
    bool onCurrentPage(const std::function<void(IThumbnailView&)>& fn) const;

    TCatalogueConnection& catalogue_;
    const QString className_;
    const int page_;
    const int loadNumber_;
};
