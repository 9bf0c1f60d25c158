/*
 * Drives the player tab. OpenGame looks a game up in the catalogue by id and either plays the
 * cached file through PlayGame or starts a TDownloadSwf worker. That worker reports back through
 * the IGameDownloadView methods, since the constructor registers this page as the download view.
 * The control-bar labels have no signal connections: the constructor makes this object their event
 * filter, and eventFilter turns hover and left-button releases into picture swaps and click
 * handlers. The playing flag and the current game and category live in the shared TSharedState,
 * which the handlers read and write.
 */
#include "app/pages/player_page.h"

#include <QEvent>
#include <QFile>
#include <QMouseEvent>

#include "app/full_screen_form.h"
#include "app/pages/category_page.h"
#include "app/shared_state.h"
#include "data/catalogue_connection.h"
#include "data/sql_compose.h"
#include "platform/app_dir.h"
#include "platform/error_report.h"
#include "platform/file_names.h"
#include "platform/jpeg_decoder.h"
#include "platform/site.h"
#include "platform/text.h"
#include "services/sys_thread.h"
#include "ui_MainForm.h"
#include "workers/download_swf.h"

namespace {

// Index of the player tab in TabPage: OpenGame brings it to the front, and pnlFlashResize compares
// the current tab with it.
constexpr int kPlayingPage = 1;
// Swapped into the flash control between games, by OpenGame before a new file is ready and by
// lblStopClick before it sets the same game again.
const QString kStandbyMovie = QStringLiteral("brimlow.swf");

// The picture buttons: the label over each image takes the clicks and the hover, and the
// image shows the plain or the lit picture.
struct PictureButton {
    // Pointers to members of the generated Ui_TfrmMain, so one table entry names a widget of
    // whichever ui_ it is applied to with ui_.*member.
    QLabel* Ui_TfrmMain::*overlay;
    QLabel* Ui_TfrmMain::*image;
    // Base resource name; eventFilter appends "hover" for the lit picture, so "stop" becomes
    // "stophover".
    const char* plain;
};
// The play button is not in this table because its picture depends on IsPlaying and is handled
// apart.
const PictureButton kButtons[] = {
    {&Ui_TfrmMain::lblStop, &Ui_TfrmMain::btnStop, "stop"},
    {&Ui_TfrmMain::lblBPrevious, &Ui_TfrmMain::btnPrevious, "previous"},
    {&Ui_TfrmMain::lblBNext, &Ui_TfrmMain::btnNext, "next"},
    {&Ui_TfrmMain::lblFullScreen, &Ui_TfrmMain::btnFullScreen, "fullscreen"},
};

}  // namespace

// The pictures live in a static library: their resources are registered by hand, once.
static void initResources() {
    // The function-local static runs the lambda on the first call only, so later LoadButtonImage
    // calls do not register the resources again.
    static const bool done = [] {
        Q_INIT_RESOURCE(buttons);
        return true;
    }();
    // done exists only to carry the once-run initialiser; this marks it as used.
    Q_UNUSED(done);
}

// Parented to the main window, so Qt deletes the page with it and the destructor then drops the
// download-view registration.
TPlayerPage::TPlayerPage(Ui::TfrmMain& ui, TSharedState& state, TCatalogueConnection& catalogue,
                         QLabel* statusPanel, QWidget* mainWindow)
    : QObject(mainWindow),
      ui_(ui),
      state_(state),
      catalogue_(catalogue),
      statusPanel_(statusPanel),
      mainWindow_(mainWindow) {
    initResources();
    // Every event of these widgets passes through eventFilter below, which must recognise each
    // one; a widget added here needs a branch there.
    for (QObject* watched : std::initializer_list<QObject*>{
             ui_.lblStop, ui_.lblBPrevious, ui_.lblBPlay, ui_.lblBNext, ui_.lblFullScreen,
             ui_.lblShowRemark, ui_.lblAddColl, ui_.pnlFlash, ui_.pnlHideLeft, ui_.pnlHideRight})
        watched->installEventFilter(this);
    ui_.pnlButtons->setColor(QColor(0x87, 0xCE, 0xEB));  // sky blue, under the backdrop
    // From here on, download workers report progress and call PlayGame on this page.
    SetGameDownloadView(this);
}

TPlayerPage::~TPlayerPage() {
    // Another view may have been registered since, so the registration is cleared only while it is
    // still this page.
    if (GameDownloadView() == this)
        SetGameDownloadView(nullptr);
}

TfrmFullScreen* TPlayerPage::FullScreen() const {
    return fullScreen_;
}

// Decoded with platform::DecodeJpeg rather than by QPixmap's loader. A missing or undecodable
// picture throws std::runtime_error instead of leaving the label as it was.
void TPlayerPage::LoadButtonImage(QLabel* image, const QString& name) {
    initResources();
    // The name is lowercased, so "Player1" and "player1" load the same resource.
    QFile resource(QStringLiteral(":/JPGTYPE/") + name.toLower());
    if (!resource.open(QIODevice::ReadOnly))
        throw std::runtime_error("the program has no picture named " + name.toStdString());
    const QImage picture = platform::DecodeJpeg(resource.readAll());
    if (picture.isNull())
        throw std::runtime_error("the picture " + name.toStdString() + " cannot be decoded");
    image->setPixmap(QPixmap::fromImage(picture));
}

void TPlayerPage::LoadControlImages() {
    for (const PictureButton& button : kButtons)
        LoadButtonImage(ui_.*button.image, QString::fromLatin1(button.plain));
    LoadButtonImage(ui_.btnPlay, QStringLiteral("player"));
    LoadButtonImage(ui_.btnHideLeft, QStringLiteral("left"));
    LoadButtonImage(ui_.btnHideRight, QStringLiteral("right"));
    // These two backdrops come from ":/images/" through QPixmap's own loader, not from the JPEG
    // folder.
    ui_.pnlControl->setPicture(QPixmap(QStringLiteral(":/images/controlbar")));
    ui_.pnlButtons->setPicture(QPixmap(QStringLiteral(":/images/buttons")));
    // Repeated on each resize of the hide panels, from eventFilter.
    centreHideButtons();
}

void TPlayerPage::centreHideButtons() {
    // Vertical centring: a panel 300 high and a button 40 high put the button at y = (300 - 40) /
    // 2 = 130, with x staying 0.
    ui_.btnHideLeft->move(0, (ui_.pnlHideLeft->height() - ui_.btnHideLeft->height()) / 2);
    ui_.btnHideRight->move(0, (ui_.pnlHideRight->height() - ui_.btnHideRight->height()) / 2);
}

void TPlayerPage::OpenGame(const QString& id) {
    // Ids come from lists and web links; anything IsDigits rejects opens nothing, and no statement
    // is run.
    if (!sql::IsDigits(id))
        return;
    TRecordset game =
        catalogue_.Execute(QStringLiteral("select * from flash where id = ") + sql::Number(id));
    // An unknown id returns here, leaving the current game, the tab and the state untouched.
    if (game.Eof())
        return;
    // Stored from the record's number, so an id given as "007" is kept as "7". PlayGame and the
    // hit counter compare with this form.
    state_.CurrentGameId = QString::number(game.Fields(QStringLiteral("id")).AsInt64());
    ui_.lblFlashName->setText(QStringLiteral("\u3000") +
                              game.Fields(QStringLiteral("flashname")).AsStringOrEmpty());
    ui_.txtDescription->setPlainText(
        platform::TrimBlanksAndControls(game.Fields(QStringLiteral("body")).AsStringOrEmpty()));
    // flashurl is used twice: as the path under /flashfile/ on the site and as the file name
    // inside SwfDir.
    const QString flashurl = game.Fields(QStringLiteral("flashurl")).AsStringOrEmpty();
    const QString remote = platform::SiteBaseUrl() + QStringLiteral("/flashfile/") + flashurl;
    const QString local = platform::SwfDir() + flashurl;

    // BringPageToFront is a callback the window wires, and it may still be empty.
    if (BringPageToFront)
        BringPageToFront(kPlayingPage);
    // The old game is stopped and replaced by the standby movie before anything else, and the
    // description is folded back.
    ui_.flash->Stop();
    ui_.flash->setMovie(kStandbyMovie);
    ui_.pnlDescription->hide();
    ui_.lblShowRemark->setText(QStringLiteral("显示游戏说明"));

    if (game.Fields(QStringLiteral("SwfIsLoad")).AsBoolean()) {
        // A file name that would leave the cache folder is never played.
        if (platform::IsPlainFileName(flashurl))
            PlayGame(state_.CurrentGameId, local);
    } else {
        // The flag is read once, so the panel choice below and the worker's Queued flag agree even
        // if a download finishes meanwhile.
        const bool busy = state_.SwfDownloadBusy.load();
        // Only a download that starts at once gets the progress bar and the advertisement. A
        // queued one leaves the screen as it is and later reports through QueuedDownloadDone.
        if (!busy) {
            ui_.pnlProg->show();
            ui_.prog->setValue(0);
            ui_.lblProg->setText(QStringLiteral("0%"));
            ui_.pnlAd->show();
            ui_.pnlControl->hide();
        }
        // The advertisement browser is navigated only while it has never been loaded.
        if (ui_.IEAd->LocationURL().isEmpty())
            ui_.IEAd->Navigate(platform::SiteBaseUrl() + QStringLiteral("/gudua.htm"));
        // The worker is created on the heap and started; this code keeps no pointer to it. Its
        // results come back through the registered download view, and it sees SwfDownloadBusy and
        // the catalogue through its own pointers.
        auto* download = new TDownloadSwf;
        download->Url = remote;
        download->LocalFile = local;
        download->GameId = state_.CurrentGameId;
        download->Queued = busy;
        download->SwfDownloadBusy = &state_.SwfDownloadBusy;
        download->Catalogue = &catalogue_;
        download->Resume();
    }
    game.Close();
    // The right-hand page is navigated only when it shows something else, so returning to a game
    // does not reload the same page.
    const QString advertisement = platform::SiteBaseUrl() + QStringLiteral("/gudub.htm");
    if (ui_.rightAd->LocationURL() != advertisement)
        ui_.rightAd->Navigate(advertisement);
}

void TPlayerPage::PlayGame(const QString& id, const QString& path) {
    if (id != state_.CurrentGameId)
        return;  // the user has opened another game since
    // Progress and advertisement panels give way to the control bar. The hide and show pair, also
    // used after resizing and full screen, comes before setFocus so key presses reach the game.
    ui_.pnlControl->show();
    ui_.pnlProg->hide();
    ui_.pnlAd->hide();
    ui_.flash->setMovie(path);
    ui_.flash->hide();
    ui_.flash->show();
    ui_.flash->setFocus();
    state_.IsPlaying = true;
    // While playing the button shows "player", and while paused "player1", the same pairing
    // lblPlayerClick and the hover code use.
    LoadButtonImage(ui_.btnPlay, QStringLiteral("player"));
    // Every start of a game file reports one hit.
    auto* hit = new TSysThread;
    // GameId is copied as text now, so the hit goes to this game even if another is opened before
    // the worker runs.
    hit->Mode = QStringLiteral("DoHits");
    hit->GameId = state_.CurrentGameId;
    hit->Resume();
}

void TPlayerPage::DownloadWorkBegin(qint64 announced) {
    // Kept so that DownloadWork scales each value the same way as the maximum.
    announced_ = announced;
    ui_.prog->setMinimum(0);
    // A size beyond the bar's range is counted in KiB.
    ui_.prog->setMaximum(
        int(announced > INT_MAX ? announced / 1024 : std::max<qint64>(announced, 0)));
}

void TPlayerPage::DownloadWork(qint64 received) {
    // announced_ starts at -1, so a worker that reports progress without announcing a size lands
    // here too.
    if (announced_ <= 0) {
        // No size announced: no percentage to show, the amount received instead.
        ui_.lblProg->setText(QStringLiteral("%1 KB").arg(received / 1024));
        return;
    }
    // Received bytes are capped at the announced size and scaled like the maximum: with 1000
    // announced and 1200 received, the value is 1000.
    ui_.prog->setValue(int(announced_ > INT_MAX ? std::min(received, announced_) / 1024
                                                : std::min(received, announced_)));
    // The text is computed from the bar's scaled value and maximum, so it always matches the bar.
    ui_.lblProg->setText(ProgressPercent(ui_.prog->value(), ui_.prog->maximum()));
}

void TPlayerPage::QueuedDownloadDone() {
    statusPanel_->setText(QStringLiteral("队列中的任务已完成，您可到到已玩过的游戏列表里查看"));
}

// Play and pause share one button, and its picture is switched together with the IsPlaying flag.
void TPlayerPage::lblPlayerClick() {
    if (state_.IsPlaying) {
        LoadButtonImage(ui_.btnPlay, QStringLiteral("player1"));
        ui_.flash->Stop();
        state_.IsPlaying = false;
    } else {
        LoadButtonImage(ui_.btnPlay, QStringLiteral("player"));
        ui_.flash->Play();
        state_.IsPlaying = true;
    }
}

void TPlayerPage::lblStopClick() {
    // A stop while paused does nothing.
    if (!state_.IsPlaying)
        return;
    // Setting the standby movie and then the same game again gives the control a new movie to
    // load; Stop then leaves it halted, with the button showing the paused picture.
    const QString movie = ui_.flash->Movie();
    ui_.flash->setMovie(kStandbyMovie);
    ui_.flash->setMovie(movie);
    ui_.flash->Stop();
    state_.IsPlaying = false;
    LoadButtonImage(ui_.btnPlay, QStringLiteral("player1"));
}

// Steps through the category by id and wraps around. With ids 3, 7 and 9 and current game 9, no id
// is above 9, so min gives 3; previous from 3 wraps to 9.
QString TPlayerPage::neighbour(bool next) {
    const QString category = sql::Text(state_.CurrentClassName);
    const QString current = sql::Number(state_.CurrentGameId);
    TRecordset step = catalogue_.Execute(
        next ? QStringLiteral("select id from flash where classname = %1 and id > %2 order by id")
                   .arg(category, current)
             : QStringLiteral(
                   "select id from flash where classname = %1 and id < %2 order by id desc")
                   .arg(category, current));
    // The first row of the ordered query is the nearest id in the chosen direction.
    if (!step.Eof())
        return QString::number(step.Fields(0).AsInt64());
    step.Close();
    // min or max over an empty category returns one row whose value is NULL, so the return below
    // tests IsNull as well as Eof.
    TRecordset wrap =
        catalogue_.Execute(QStringLiteral("select %1(id) from flash where classname = %2")
                               .arg(next ? "min" : "max", category));
    // An empty category has no game to wrap to.
    return wrap.Eof() || wrap.Fields(0).IsNull() ? QString()
                                                 : QString::number(wrap.Fields(0).AsInt64());
}

void TPlayerPage::lblBPreviousClick() {
    // Stepping uses CurrentClassName and compares ids only. A game opened from a search or a link
    // is stepped from within the category chosen last in the tree.
    if (state_.CurrentClassName.isEmpty() || state_.CurrentGameId.isEmpty())
        return;
    const QString id = neighbour(false);
    if (!id.isEmpty())
        OpenGame(id);
}

void TPlayerPage::lblBNextClick() {
    // The same preconditions as lblBPreviousClick, stepping towards higher ids.
    if (state_.CurrentClassName.isEmpty() || state_.CurrentGameId.isEmpty())
        return;
    const QString id = neighbour(true);
    if (!id.isEmpty())
        OpenGame(id);
}

void TPlayerPage::lblFullScreenClick() {
    // A second request while the window is open brings it to the front.
    if (fullScreen_ && fullScreen_->isVisible()) {
        fullScreen_->raise();
        fullScreen_->activateWindow();
        return;
    }
    // fullScreen_ is a QPointer, so it becomes null once the window is deleted, while a window
    // that is hidden but alive is replaced by a new one. The new window is given the flash control
    // and its layout; while the control's parent is not pnlFlash, pnlFlashResize does nothing.
    fullScreen_ = new TfrmFullScreen(mainWindow_, ui_.flash, ui_.pnlFlashLayout);
    fullScreen_->show();
    ui_.flash->hide();
    ui_.flash->show();
    ui_.flash->setFocus();
}

void TPlayerPage::lblShowRemarkClick() {
    if (!ui_.pnlDescription->isHidden()) {
        ui_.pnlDescription->hide();
        ui_.lblShowRemark->setText(QStringLiteral("显示游戏说明"));
        return;
    }
    // Showing the description also shows the right panel when that is hidden; hiding the
    // description leaves the panel as it is.
    if (ui_.pnlRight->isHidden() && ShowRightPanel)
        ShowRightPanel();
    ui_.pnlDescription->show();
    ui_.lblShowRemark->setText(QStringLiteral("隐藏游戏说明"));
}

void TPlayerPage::pnlFlashResize() {
    if (ui_.flash->parentWidget() != ui_.pnlFlash)
        return;  // in the full-screen window
    // The tab in front is noted first and brought back afterwards when it is not the player tab,
    // so a resize never leaves another tab changed.
    const int page = ui_.TabPage->currentIndex();
    ui_.flash->hide();
    ui_.flash->show();
    ui_.flash->setFocus();
    if (page != kPlayingPage && BringPageToFront)
        BringPageToFront(page);
}

bool TPlayerPage::eventFilter(QObject* watched, QEvent* event) {
    // Every branch returns false, so Qt still delivers each event to the widget itself.
    const QEvent::Type type = event->type();
    if (watched == ui_.pnlFlash) {
        if (type == QEvent::Resize)
            platform::Guarded([this] { pnlFlashResize(); });
        return false;
    }
    // The panels are dealt with first, so the cast below only ever sees the labels installed in
    // the constructor.
    if (watched == ui_.pnlHideLeft || watched == ui_.pnlHideRight) {
        if (type == QEvent::Resize)
            centreHideButtons();
        return false;
    }
    auto* label = static_cast<QLabel*>(watched);
    const bool enter = type == QEvent::Enter;
    // Entering lblStop loads "stophover", and leaving it loads "stop" again.
    if (enter || type == QEvent::Leave) {
        platform::Guarded([&] {
            for (const PictureButton& button : kButtons)
                if (label == ui_.*button.overlay)
                    LoadButtonImage(ui_.*button.image,
                                    QString::fromLatin1(button.plain) +
                                        (enter ? QStringLiteral("hover") : QString()));
            // The play button's hover picture follows IsPlaying: "playerhover" while playing,
            // "player1hover" while paused.
            if (label == ui_.lblBPlay)
                LoadButtonImage(ui_.btnPlay,
                                QString::fromLatin1(state_.IsPlaying ? "player" : "player1") +
                                    (enter ? QStringLiteral("hover") : QString()));
            // The two text labels use the category page's hover styling, and on leaving their text
            // colour is set back to white.
            if (label == ui_.lblShowRemark || label == ui_.lblAddColl) {
                if (enter) {
                    TCategoryPage::lblPreviousMouseEnter(label);
                } else {  // lblAddCollMouseLeave
                    TCategoryPage::lblPreviousMouseLeave(label);
                    label->setStyleSheet(QStringLiteral("color: white;"));
                }
            }
        });
        return false;
    }
    // A click counts only when the left button is released inside the label, so pressing and then
    // dragging off the label clicks nothing.
    if (type != QEvent::MouseButtonRelease ||
        static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton ||
        !label->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
        return false;
    // AddToFavourites is a wired callback and is skipped while empty.
    platform::Guarded([&] {
        if (label == ui_.lblStop)
            lblStopClick();
        else if (label == ui_.lblBPrevious)
            lblBPreviousClick();
        else if (label == ui_.lblBPlay)
            lblPlayerClick();
        else if (label == ui_.lblBNext)
            lblBNextClick();
        else if (label == ui_.lblFullScreen)
            lblFullScreenClick();
        else if (label == ui_.lblShowRemark)
            lblShowRemarkClick();
        else if (label == ui_.lblAddColl && AddToFavourites)
            AddToFavourites();
    });
    return false;
}
