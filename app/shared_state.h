#pragma once
// The main window's shared state. Only the UI thread changes it, except PageCount (written by
// a page worker) and SwfDownloadBusy (set and cleared by a game download).

#include <QString>
#include <atomic>

struct TSharedState {
    QString CommandLineFile;   // the only command-line argument
    QString CurrentClassName;  // category chosen last in the tree
    QString CurrentClassId;    // its id, when it was found in the catalogue
    int CurrentPage = 0;
    std::atomic<int> PageCount{0};
    QString CurrentCollClass;  // category chosen last in the favourites tree
    QString CurrentGameId;     // game opened last, decimal text
    bool ShowingFavourites = false;
    std::atomic<bool> SwfDownloadBusy{false};
    bool IsPlaying = false;
};
