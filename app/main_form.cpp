/*
 * Builds the main window and wires its page controllers together: the constructor creates the
 * pages, gives each one callbacks into the others, and registers the update prompt. FormCreate
 * then runs the start-up steps in order under an error guard, creating the Config object that
 * later steps and FormClose depend on. Closing stores the skin choice and settings through the
 * catalogue connection. The strips that hide the side panels are driven by an event filter on
 * left-button releases.
 */
#include "app/main_form.h"

#include <QCloseEvent>
#include <QDir>
#include <QFontDatabase>
#include <QIcon>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>

#include "app/pages/category_page.h"
#include "app/pages/collection_page.h"
#include "app/pages/player_page.h"
#include "app/pages/search_page.h"
#include "app/pages/settings_page.h"
#include "app/pages/web_pages.h"
#include "data/config.h"
#include "data/game_data_module.h"
#include "platform/app_dir.h"
#include "platform/error_report.h"
#include "platform/message_box.h"
#include "platform/site.h"
#include "services/swf_association.h"
#include "services/sys_thread.h"
#include "ui_MainForm.h"

namespace {

// "宋体" where the machine has it, else a CJK font that renders the same characters.
QFont songTi(int pixelSize) {
    QFont font;
    // Families are tried in order, so the first one installed wins.
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Noto Sans CJK")});
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace

TfrmMain::TfrmMain(TMyDM& dataModule, const QString& commandLineFile, QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::TfrmMain>()), dm_(dataModule) {
    ui_->setupUi(this);
    setWindowIcon(QIcon(ProgramIconPath()));
    state_.CommandLineFile = commandLineFile;
    categoryPage_ = new TCategoryPage(*ui_, state_, dm_.adoConn, this);
    categoryPage_->BringPageToFront = [this](int index) { BringPageToFront(index); };
    setUpLooks();
    // setUpLooks has to run before this line: it creates statusPanels_, and the player page
    // receives the middle panel.
    playerPage_ = new TPlayerPage(*ui_, state_, dm_.adoConn, statusPanels_[1], this);
    playerPage_->BringPageToFront = [this](int index) { BringPageToFront(index); };
    playerPage_->ShowRightPanel = [this] { btnHideRightClick(); };
    collectionPage_ = new TCollectionPage(*ui_, state_, dm_.adoConn, this);
    searchPage_ = new TSearchPage(*ui_, dm_.adoConn, this);
    // Every page opens games through the player.
    const auto openGame = [this](const QString& id) { playerPage_->OpenGame(id); };
    webPages_ = new TWebPages(*ui_, state_, this);
    settingsPage_ = new TSettingsPage(*ui_, dm_.adoConn, this);
    // The chained assignment gives the same callback to four pages; playerPage_ already exists, so
    // the pointer it reads is set whenever any of them calls it.
    categoryPage_->OpenGame = collectionPage_->OpenGame = searchPage_->OpenGame =
        webPages_->OpenGame = openGame;
    categoryPage_->FillCollectionList = [this](bool byClass) {
        collectionPage_->FillCollectionList(byClass);
    };
    playerPage_->AddToFavourites = [this] { collectionPage_->lblAddCollClick(); };
    // Clicks on the two strips arrive through eventFilter rather than through a signal.
    for (QWidget* strip : {ui_->btnHideLeft, ui_->btnHideRight})
        strip->installEventFilter(this);
    // A new version on the site is offered in a message box of its own.
    SetUpdatePrompt([](const QString& text, const QString& caption) {
        return platform::ShowMessage(text, caption, platform::MsgIcon::Information,
                                     platform::MsgButtons::YesNo) == platform::MsgResult::Yes;
    });
}

TfrmMain::~TfrmMain() {
    SetUpdatePrompt(nullptr);
    // Config is cleared only while it still points at this window's object, which config_ destroys
    // along with the window.
    if (Config == config_.get())
        Config = nullptr;
}

void TfrmMain::setUpLooks() {
    QFont windowFont = songTi(12);
    // The window font puts "MS Sans Serif" ahead of the CJK families at 11 pixels, while the tree,
    // tabs, right panel and status bar keep 12.
    windowFont.setFamilies(QStringList{QStringLiteral("MS Sans Serif")} + windowFont.families());
    windowFont.setPixelSize(11);
    setFont(windowFont);
    const QFont textFont = songTi(12);
    for (QWidget* w : {static_cast<QWidget*>(ui_->treeClass), static_cast<QWidget*>(ui_->TabPage),
                       static_cast<QWidget*>(ui_->pnlRight), static_cast<QWidget*>(ui_->staBar)})
        w->setFont(textFont);

    // The status bar's three panels: 155, 535 and 155 wide; the middle one gives way when the
    // window is narrower than the panels together.
    for (int i = 0; i < 3; ++i) {
        statusPanels_[i] = new QLabel(this);
        statusPanels_[i]->setFrameShape(QFrame::Panel);
        statusPanels_[i]->setFrameShadow(QFrame::Sunken);
        // Panels 0 and 2 are fixed at 155 and centred; panel 1 gets stretch 1 below, so it takes
        // whatever width remains.
        if (i != 1) {
            statusPanels_[i]->setFixedWidth(155);
            statusPanels_[i]->setAlignment(Qt::AlignCenter);
        }
        ui_->staBar->addWidget(statusPanels_[i], i == 1 ? 1 : 0);
    }
    statusPanels_[0]->setText(QStringLiteral("蓝橙小游戏"));

    // 155 plus 695 matches the 850-pixel width given to resize below; with stretch on index 1, the
    // right side takes any growth.
    ui_->splitLeft->setSizes({155, 695});
    ui_->splitLeft->setStretchFactor(1, 1);
    ui_->treeClass->setMaximumWidth(QWIDGETSIZE_MAX);
    ui_->TabPage->tabBar()->setDrawBase(false);
    // The pages' strips may be squeezed: the window keeps its 850-pixel width.
    ui_->TabPage->setMinimumWidth(200);
    ui_->lsvPics->setSpacing(0);
    ui_->lsvPics->setGridSize(QSize(124, 96));

    resize(850, 571);
    // Centres the window: the offset is the available area's centre minus the window's own centre.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmMain::BringPageToFront(int index) {
    // Blocking TabPage's signals for this one change means nothing connected to its tab changes
    // runs.
    const QSignalBlocker quiet(ui_->TabPage);
    ui_->TabPage->setCurrentIndex(index);
}

void TfrmMain::FormCreate() {
    platform::Guarded([this] {
        // First web pages.
        BringPageToFront(kRecommendPage);
        ui_->IERem->Navigate(platform::SiteBaseUrl() + QStringLiteral("/tuijie.asp"));
        ui_->rightAd->Navigate(platform::SiteBaseUrl() + QStringLiteral("/gudub.htm"));

        // "Setup" makes the program the opener of .swf files, whatever the settings say; any
        // other argument is a game file to play.
        if (state_.CommandLineFile == QStringLiteral("Setup"))
            TSysCommon::AssignSwfFile(QCoreApplication::applicationFilePath());
        else if (!state_.CommandLineFile.isEmpty())
            playCommandLineFile();

        // Config must be set here, before LoadConfig and offerPendingUpdate, which both
        // dereference it; the command-line steps above run without it.
        config_ = std::make_unique<TConfig>();
        Config = config_.get();
        LoadConfig();
        offerPendingUpdate();
        createCacheFolders();
        reportInstall();
        categoryPage_->BuildTrees();
        showFavouritesCount();
        state_.ShowingFavourites = true;
        settingsPage_->StartUp();
        playerPage_->LoadControlImages();
    });
}

void TfrmMain::playCommandLineFile() {
    BringPageToFront(kPlayingPage);
    ui_->pnlAd->hide();
    ui_->pnlControl->show();
    ui_->lblAddColl->hide();
    ui_->lblShowRemark->hide();
    // The file path itself goes to the control; no catalogue record is looked up for it.
    state_.IsPlaying = true;
    ui_->flash->setMovie(state_.CommandLineFile);
}

void TfrmMain::LoadConfig() {
    if (!LoadConfigRecord(dm_.adoConn, *Config))
        return;  // no row: the settings page keeps its initial states
    ui_->chkUpdateGame->setChecked(Config->GameAutoUpdate);
    ui_->radAutoUpdate->setChecked(Config->AutoDownload);
    ui_->radUpdateHint->setChecked(Config->UpdateHint);
    ui_->chkFileAssign->setChecked(Config->SwfAssign);
    // The two radio buttons are one group: when neither is stored, neither is checked.
    if (!Config->AutoDownload && !Config->UpdateHint) {
        // An auto-exclusive radio button that is checked cannot be unchecked directly, so
        // exclusivity is switched off for the call and back on after it.
        ui_->radAutoUpdate->setAutoExclusive(false);
        ui_->radAutoUpdate->setChecked(false);
        ui_->radAutoUpdate->setAutoExclusive(true);
    }
}

void TfrmMain::SaveConfig() {
    SaveConfigRecord(dm_.adoConn, *Config);
}

void TfrmMain::offerPendingUpdate() {
    // The prompt appears only when UpdateIsDownload is set and UpdateIsSetup is not; otherwise
    // start-up goes straight on.
    if (!Config->UpdateIsDownload || Config->UpdateIsSetup)
        return;
    if (platform::ShowMessage(QStringLiteral("系统已经下载了一个可用的更新，是否立即安装？"),
                              QStringLiteral("咕嘟小游戏更新提示"), platform::MsgIcon::Information,
                              platform::MsgButtons::YesNo) != platform::MsgResult::Yes)
        return;
    // The updater lives in the program folder; whether it starts is not checked.
    QProcess::startDetached(platform::AppDir() + QStringLiteral("runupdate.exe"), {},
                            platform::AppDir());
    // The rest of start-up still runs; the program quits as soon as its message loop starts.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TfrmMain::reportInstall() {
    // A TSysThread in Count mode is given the install-count address and the catalogue, then
    // started.
    auto* count = new TSysThread;
    count->Mode = QStringLiteral("Count");
    count->Url = TSysThread::InstallCountUrl();
    count->Catalogue = &dm_.adoConn;
    count->Resume();
}

// mkdir just returns false for a folder that already exists, so this can run on every start.
void TfrmMain::createCacheFolders() {
    for (const QString& folder : {platform::PicDir(), platform::SwfDir()})
        QDir().mkdir(folder);
}

// The count query has a single column, read by position.
void TfrmMain::showFavouritesCount() {
    TRecordset rs =
        dm_.adoConn.Execute(QStringLiteral("select count(id) from flash where Collection = true"));
    ui_->lblCollection->setText(QStringLiteral("收藏夹共有") + rs.Fields(0).AsString() +
                                QStringLiteral("个游戏"));
}

void TfrmMain::FormClose() {
    if (!config_)
        return;  // start-up ended before the settings were loaded: nothing to store
    // currentIndex is -1 when the skin box has no selection; max stores 0 in that case.
    Config->SkinId = std::max(ui_->cboSkin->currentIndex(), 0);
    SaveConfig();
}

void TfrmMain::btnHideLeftClick() {
    // The image is swapped before the tree's visibility flips: a shown tree gets "right" on its
    // strip and hides; a hidden one gets "left" and shows.
    const bool shown = !ui_->treeClass->isHidden();
    TPlayerPage::LoadButtonImage(ui_->btnHideLeft,
                                 shown ? QStringLiteral("right") : QStringLiteral("left"));
    ui_->treeClass->setVisible(!shown);
}

void TfrmMain::btnHideRightClick() {
    // The same toggle for the right panel; the player page calls this through ShowRightPanel.
    if (!ui_->pnlRight->isHidden()) {
        TPlayerPage::LoadButtonImage(ui_->btnHideRight, QStringLiteral("left"));
        ui_->pnlRight->hide();
    } else {
        TPlayerPage::LoadButtonImage(ui_->btnHideRight, QStringLiteral("right"));
        ui_->pnlRight->show();
    }
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    // Only a left-button release counts as a click, and the event is never consumed, so the strips
    // still receive it.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        platform::Guarded(
            [&] { watched == ui_->btnHideLeft ? btnHideLeftClick() : btnHideRightClick(); });
    return false;
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // An error while saving is reported by Guarded, and the window still closes.
    platform::Guarded([this] { FormClose(); });
    QMainWindow::closeEvent(event);
}
