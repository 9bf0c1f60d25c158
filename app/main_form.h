#pragma once
// The main window: its controls (MainForm.ui), the shared state, the page controllers, and
// the start-up and closing sequences.

#include <QMainWindow>
#include <memory>

#include "app/shared_state.h"

class QLabel;
class TConfig;
class TCategoryPage;
class TCollectionPage;
class TSearchPage;
class TWebPages;
class TSettingsPage;
class TPlayerPage;
class TMyDM;
namespace Ui {
class TfrmMain;
}

class TfrmMain final : public QMainWindow {
    Q_OBJECT
  public:
    static constexpr int kGameListPage = 0;
    static constexpr int kPlayingPage = 1;
    static constexpr int kRecommendPage = 2;

    TfrmMain(TMyDM& dataModule, const QString& commandLineFile, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The start-up sequence; an error ends it at that step and is reported.
    void FormCreate();

    // Brings a page to the front without counting as the user's pick of a tab.
    void BringPageToFront(int index);

    Ui::TfrmMain& Form() { return *ui_; }
    TSharedState& State() { return state_; }
    TCategoryPage& CategoryPage() { return *categoryPage_; }
    TPlayerPage& PlayerPage() { return *playerPage_; }
    TCollectionPage& CollectionPage() { return *collectionPage_; }
    TSearchPage& SearchPage() { return *searchPage_; }
    TSettingsPage& SettingsPage() { return *settingsPage_; }

    // The strips that hide and show the category tree and the right-hand panel.
    void btnHideLeftClick();
    void btnHideRightClick();
    QLabel* StatusPanel(int index) const { return statusPanels_[index]; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FormClose();
    void LoadConfig();
    void SaveConfig();
    void setUpLooks();
    void playCommandLineFile();
    void offerPendingUpdate();
    void createCacheFolders();
    void reportInstall();
    void showFavouritesCount();

    std::unique_ptr<Ui::TfrmMain> ui_;
    TMyDM& dm_;
    TSharedState state_;
    std::unique_ptr<TConfig> config_;  // the program's Config from start-up on
    TCategoryPage* categoryPage_ = nullptr;
    TPlayerPage* playerPage_ = nullptr;
    TCollectionPage* collectionPage_ = nullptr;
    TSearchPage* searchPage_ = nullptr;
    TWebPages* webPages_ = nullptr;
    TSettingsPage* settingsPage_ = nullptr;
    QLabel* statusPanels_[3] = {};
};
