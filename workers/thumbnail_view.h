#pragma once
// What the page worker and the thumbnail downloads may do to the thumbnail grid. The window
// implements it; every call runs on the UI thread (the workers hand it over and wait).

#include <QImage>
#include <QString>

class IThumbnailView {
  public:
    virtual ~IThumbnailView() = default;

    // Whether the page load with this number is the latest one; a superseded load changes nothing.
    virtual bool IsCurrentLoad(int loadNumber) const = 0;
    // The paging labels and the game count, and the shared page count.
    virtual void ShowPageInfo(int page, int pageCount, int gameCount) = 0;
    // Appends a row for the game; returns its number.
    virtual int AddItem(const QString& gameId, const QString& caption) = 0;
    // Puts the picture into the row if the row still shows that game.
    virtual bool PutThumb(int row, const QString& gameId, const QImage& picture) = 0;
    // Closes the update bracket: the page shows.
    virtual void EndPage() = 0;
};

// The grid of the window, registered by the window and read on the UI thread only: a download
// that ends after the window has gone finds none.
IThumbnailView* ThumbnailView();
void SetThumbnailView(IThumbnailView* view);
