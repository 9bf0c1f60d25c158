#pragma once
// The player tab: opening a game (from the cache at once, or after its download with progress
// while the advertisement page shows), the control bar with its pictures and commands,
// previous and next game of the category, the game description, and full screen.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "workers/game_download_view.h"

class QLabel;
class TCatalogueConnection;
class TfrmFullScreen;
struct TSharedState;
namespace Ui {
class TfrmMain;
}

class TPlayerPage final : public QObject, public IGameDownloadView {
    Q_OBJECT
  public:
    TPlayerPage(Ui::TfrmMain& ui, TSharedState& state, TCatalogueConnection& catalogue,
                QLabel* statusPanel, QWidget* mainWindow);
    ~TPlayerPage() override;

    // The narrow calls into the window, wired by it.
    std::function<void(int index)> BringPageToFront;
    std::function<void()> ShowRightPanel;   // btnHideRightClick while the right panel is hidden
    std::function<void()> AddToFavourites;  // "添加到收藏夹"

    // Opens the game with this catalogue id (decimal digits, blanks around them allowed).
    void OpenGame(const QString& id);
    void PlayGame(const QString& id, const QString& path) override;

    // Puts the named control-bar picture into the image control.
    static void LoadButtonImage(QLabel* image, const QString& name);
    void LoadControlImages();

    void lblPlayerClick();
    void lblStopClick();
    void lblBPreviousClick();
    void lblBNextClick();
    void lblFullScreenClick();
    void lblShowRemarkClick();
    void pnlFlashResize();

    // The download panel, on the UI thread.
    void DownloadWorkBegin(qint64 announced) override;
    void DownloadWork(qint64 received) override;
    void QueuedDownloadDone() override;

    TfrmFullScreen* FullScreen() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The id of the game before or after the current one in the game list's category, or
    // empty when there is none to go to.
    QString neighbour(bool next);
    void centreHideButtons();

    Ui::TfrmMain& ui_;
    TSharedState& state_;
    TCatalogueConnection& catalogue_;
    QLabel* statusPanel_;
    QWidget* mainWindow_;
    QPointer<TfrmFullScreen> fullScreen_;
    qint64 announced_ = -1;  // of the download showing its progress
};
