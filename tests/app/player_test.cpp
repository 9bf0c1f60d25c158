// The player tab end to end, with real Ruffle, a real catalogue and a loopback game site:
// cached and downloaded games, the download panel, queued downloads, the control bar, previous
// and next game, the description, and full screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QTest>
#include <atomic>
#include <mutex>
#include <thread>

#include "app/full_screen_form.h"
#include "app/main_form.h"
#include "app/pages/player_page.h"
#include "data/config.h"
#include "data/game_data_module.h"
#include "platform/message_box.h"
#include "tests/support/loopback_server.h"
#include "tests/support/start_window.h"
#include "tests/support/temp_app_dir.h"
#include "tools/catalogue/catalogue_builder.h"
#include "tools/swf/swf_writer.h"
#include "ui_MainForm.h"

namespace {

using testing_support::WaitFor;
// The background colour of the cached movie g3.swf, so that flashShows can tell that the cached
// file is playing.
constexpr std::uint32_t kGreen = 0x20C040;

// An otherwise default movie with the given background, turned into bytes the site can serve or
// the cache can hold.
QByteArray movie(std::uint32_t background) {
    swf::Movie m;
    m.background = background;
    const std::vector<std::uint8_t> bytes = swf::writeMovie(m);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Runs its own loopback site with hand-written routes, a catalogue of one category with three
// sub-categories and five games, and a started window. Route handlers run on the server's threads,
// so what they share with the test is guarded by lock.
class PlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& r = site.routes();
        // Serves files from the files map by name and records every requested name. An unknown
        // name gets 404, and slowMs paces the body.
        r.Get(R"(/flashfile/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string name = req.matches[1];
            QByteArray body;
            int pause = 0;
            {
                // requested and files are also read by the test thread, and slowMs is set by it,
                // so all three are touched only under the lock.
                std::lock_guard guard(lock);
                requested.push_back(name);
                if (!files.count(name)) {
                    res.status = 404;
                    return;
                }
                body = files[name];
                // The body and the pause are copied out, so the content provider later runs
                // without holding the lock.
                pause = slowMs;
            }
            // Sent in ten parts, so that a slow download shows its progress.
            res.set_content_provider(
                size_t(body.size()), "application/x-shockwave-flash",
                [body, pause](size_t offset, size_t, httplib::DataSink& sink) {
                    // The part size is a tenth of the body plus one byte, so ten writes always
                    // cover it. For g7.swf (600003 bytes) the parts are 60001 bytes, and the last
                    // one is 59994.
                    const size_t part = size_t(body.size()) / 10 + 1;
                    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
                    sink.write(body.constData() + offset,
                               std::min(part, size_t(body.size()) - offset));
                    return true;
                });
        });
        // The fid of each hit report (action=dohits) is recorded. Every count request is answered
        // with ok, so install reports also succeed.
        r.Get("/joyparlor/joyparlorcount/count.asp",
              [this](const httplib::Request& req, httplib::Response& res) {
                  std::lock_guard guard(lock);
                  if (req.get_param_value("action") == "dohits")
                      hits.push_back(req.get_param_value("fid"));
                  res.set_content("ok", "text/plain");
              });
        // The three pages the window loads at start get tiny bodies that name their own path.
        for (const char* page : {"/gudua.htm", "/gudub.htm", "/tuijie.asp"})
            r.Get(page, [page](const httplib::Request&, httplib::Response& res) {
                res.set_content(std::string("<html><body>") + page + "</body></html>", "text/html");
            });
        site.start();
        // The base address from which the program builds all its site requests.
        qputenv("JOYPARLOR_SITE", QByteArray::fromStdString(site.url("")));

        fixtures::CatalogueBuilder b(dir.catalogue().toStdString());
        b.addCategory({1, "冒险游戏", 0});
        b.addCategory({11, "Tom's 冒险", 1});
        b.addCategory({12, "单人", 1});
        b.addCategory({13, "空的", 1});
        for (int id : {3, 7, 9, 11, 20}) {
            fixtures::Game g;
            g.id = id;
            g.flashname = "游戏" + std::to_string(id);
            g.classname = id == 20 ? "单人" : "Tom's 冒险";
            g.flashurl = "g" + std::to_string(id) + ".swf";
            // The descriptions carry leading and trailing blanks and a CRLF, which the description
            // box must show trimmed.
            g.body = "  第" + std::to_string(id) + "个游戏的说明\r\n ";
            // Only game 3 is marked cached, and its file is written into swf below. The others
            // have to be downloaded.
            g.swfIsLoad = id == 3;
            b.addGame(g);
        }
        b.addConfig(fixtures::ConfigRow());
        QDir().mkpath(dir.file("swf"));
        writeFile(dir.file("swf/g3.swf"), movie(kGreen));
        // FWS followed by 600000 filler bytes, not a movie made by writeMovie. It is big enough
        // for a slowed download to show intermediate progress.
        files["g7.swf"] = QByteArray("FWS") + QByteArray(600000, '7');
        files["g9.swf"] = movie(0x3050E0);
        files["g20.swf"] = movie(0xE0A020);

        // The window starts only once the site and the catalogue are ready, because start-up loads
        // pages and reports to the site.
        testing_support::StartProgram(dm, window);
    }
    void TearDown() override {
        // Workers end before the window is reset and the site variable removed, so no download or
        // report outlives the test.
        testing_support::WaitForWorkers();
        window.reset();
        qunsetenv("JOYPARLOR_SITE");
    }

    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    Ui::TfrmMain& ui() { return window->Form(); }
    TPlayerPage& player() { return window->PlayerPage(); }
    TSharedState& state() { return window->State(); }
    // Reads the cache flag straight from the catalogue. The program sets this flag after a
    // finished download.
    bool cached(int id) {
        return dm->adoConn
            .Execute(QStringLiteral("select SwfIsLoad from flash where id = %1").arg(id))
            .Fields(0)
            .AsBoolean();
    }
    // The control-bar picture of that name, as the program draws it.
    static QImage picture(const char* name) {
        // The picture is drawn the way the program draws it, on a fresh label, so shows can
        // compare pixels rather than file names.
        QLabel label;
        TPlayerPage::LoadButtonImage(&label, name);
        return label.pixmap().toImage();
    }
    bool shows(QLabel* image, const char* name) {
        return image->pixmap().toImage() == picture(name);
    }
    TShockwaveFlash::State flashState() {
        // queryState answers through a callback, so the test polls until the callback has run.
        TShockwaveFlash::State result;
        bool answered = false;
        ui().flash->queryState([&](const TShockwaveFlash::State& s) {
            result = s;
            answered = true;
        });
        WaitFor([&] { return answered; });
        return result;
    }
    // Most of the control's pixels near the colour.
    bool flashShows(std::uint32_t rgb) {
        // Every 13th pixel from (5,5) is sampled, and a pixel counts as near when each channel is
        // within 30 of the colour. More than half must be near, and polling lasts up to 30 seconds
        // while Ruffle loads.
        return WaitFor(
            [&] {
                const QImage frame = ui().flash->grab().toImage();
                int near = 0, all = 0;
                for (int y = 5; y < frame.height(); y += 13)
                    for (int x = 5; x < frame.width(); x += 13, ++all) {
                        const QColor c = frame.pixelColor(x, y);
                        near += qAbs(c.red() - int(rgb >> 16 & 0xFF)) < 30 &&
                                qAbs(c.green() - int(rgb >> 8 & 0xFF)) < 30 &&
                                qAbs(c.blue() - int(rgb & 0xFF)) < 30;
                    }
                // all > 0 keeps an empty grab, taken before the control has a size, from passing.
                return all > 0 && near * 2 > all;
            },
            30000);
    }
    void click(QWidget* label) {
        QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
    }

    testing_support::TempAppDir dir;
    testing_support::LoopbackServer site;
    std::mutex lock;
    std::map<std::string, QByteArray> files;
    std::vector<std::string> requested;
    std::vector<std::string> hits;
    int slowMs = 0;
    std::unique_ptr<TMyDM> dm;
    std::unique_ptr<TfrmMain> window;
};

TEST_F(PlayerTest, CachedGamePlaysAtOnceWithTheControlBar) {
    window->BringPageToFront(4);
    // The id has blanks around it, and tab 4 is in front first, to show that OpenGame trims the id
    // and switches to the player tab (1).
    player().OpenGame(" 3 ");
    EXPECT_EQ(ui().TabPage->currentIndex(), 1);
    EXPECT_FALSE(ui().pnlControl->isHidden());
    EXPECT_TRUE(ui().pnlProg->isHidden());
    EXPECT_TRUE(ui().pnlAd->isHidden());
    // The name is shown after a leading ideographic space.
    EXPECT_EQ(ui().lblFlashName->text(), "\u3000游戏3");
    EXPECT_EQ(ui().txtDescription->toPlainText(), "第3个游戏的说明");
    EXPECT_EQ(state().CurrentGameId, "3");
    EXPECT_TRUE(state().IsPlaying);
    EXPECT_TRUE(shows(ui().btnPlay, "player"));
    EXPECT_EQ(ui().flash->Movie(), dir.file("swf/g3.swf"));
    EXPECT_TRUE(flashShows(kGreen)) << "Ruffle plays the cached file";
    // One hit report per start, also when the same game starts again.
    player().OpenGame("3");
    EXPECT_TRUE(WaitFor([&] {
        std::lock_guard guard(lock);
        return hits == std::vector<std::string>{"3", "3"};
    }));
    EXPECT_TRUE(WaitFor([&] {
        return ui().rightAd->LocationURL() == QString::fromStdString(site.url("/gudub.htm"));
    }));

    // Ids that are no digit run, or that no game has, open nothing.
    for (const char* id : {"3 or 1=1", "abc", "", "99"}) {
        player().OpenGame(id);
        EXPECT_EQ(state().CurrentGameId, "3") << id;
    }
    EXPECT_TRUE(requested.empty());
}

TEST_F(PlayerTest, WithTheSiteDownTheProgramStartsAndPlaysSilently) {
    std::vector<platform::MessageRequest> messages;
    // Every prompt is answered Yes, so an unexpected prompt would act. The test expects none at
    // all.
    platform::SetMessageResponder([&](const platform::MessageRequest& request) {
        messages.push_back(request);
        return platform::MsgResult::Yes;
    });
    window.reset();
    // A port with nothing listening, so every request to the site fails.
    qputenv("JOYPARLOR_SITE",
            QByteArray("http://127.0.0.1:") + QByteArray::number(testing_support::ClosedPort()));
    // A new window is started on the already open dm.
    window = testing_support::StartMainWindow(*dm);  // its install report and check fail
    player().OpenGame("3");                          // its hit report fails
    EXPECT_EQ(ui().flash->Movie(), dir.file("swf/g3.swf"));
    EXPECT_TRUE(flashShows(kGreen));
    testing_support::WaitForWorkers();
    EXPECT_TRUE(messages.empty());
    // The fixture does not reset the responder, so the test clears it itself.
    platform::SetMessageResponder(nullptr);
}

TEST_F(PlayerTest, UncachedGameDownloadsWithProgressThenPlays) {
    // Each of the ten parts waits 150 ms, so the download lasts about 1.5 seconds and its progress
    // can be watched.
    slowMs = 150;
    // Every position the progress bar takes, and the label with it.
    std::vector<int> positions;
    // The bar itself is the context object, so the connection ends with the bar.
    QObject::connect(ui().prog, &QProgressBar::valueChanged, ui().prog,
                     [&](int value) { positions.push_back(value); });
    player().OpenGame("7");
    EXPECT_FALSE(ui().pnlProg->isHidden());
    EXPECT_EQ(ui().lblProg->text(), "0%");
    EXPECT_FALSE(ui().pnlAd->isHidden());
    EXPECT_TRUE(ui().pnlControl->isHidden());
    // Until the download ends, the player holds brimlow.swf rather than the game, and the ad panel
    // loads gudua.htm beside it.
    EXPECT_EQ(ui().flash->Movie(), "brimlow.swf");
    EXPECT_TRUE(WaitFor([&] {
        return ui().IEAd->LocationURL() == QString::fromStdString(site.url("/gudua.htm"));
    }));
    ASSERT_TRUE(WaitFor([&] { return !ui().pnlControl->isHidden(); }));
    // The bar went through the positions in between, and the label ends at the whole.
    const int whole = ui().prog->maximum();
    // At least one position strictly between 0 and the maximum shows that progress arrived in
    // steps.
    EXPECT_TRUE(
        std::any_of(positions.begin(), positions.end(), [&](int p) { return p > 0 && p < whole; }));
    EXPECT_EQ(ui().lblProg->text(), "100%");
    EXPECT_EQ(ui().flash->Movie(), dir.file("swf/g7.swf"));
    EXPECT_TRUE(ui().pnlProg->isHidden());
    EXPECT_TRUE(cached(7));
    // The cached file has the size the site served.
    EXPECT_EQ(QFile(dir.file("swf/g7.swf")).size(), files["g7.swf"].size());
    EXPECT_FALSE(state().SwfDownloadBusy);

    // From now on it comes from the cache.
    player().OpenGame("3");
    player().OpenGame("7");
    EXPECT_EQ(ui().flash->Movie(), dir.file("swf/g7.swf"));
    EXPECT_EQ(requested.size(), 1u);
}

TEST_F(PlayerTest, FailedDownloadLeavesNothingAndTheNextShowsThePanelAgain) {
    // 11 is not in files, so its request gets 404.
    player().OpenGame("11");  // missing on the site
    ASSERT_TRUE(WaitFor([&] { return requested.size() == 1 && !state().SwfDownloadBusy; }));
    QTest::qWait(100);
    EXPECT_FALSE(QFile::exists(dir.file("swf/g11.swf")));
    EXPECT_FALSE(cached(11));
    EXPECT_FALSE(ui().pnlProg->isHidden()) << "the panel stays with its last percentage";

    // A download whose size was not announced counts what it received instead.
    player().DownloadWorkBegin(-1);
    player().DownloadWork(204800);
    EXPECT_EQ(ui().lblProg->text(), "200 KB");

    // A cached game whose file name would leave the cache folder is not played.
    dm->adoConn.Execute("update flash set flashurl = '../g3.swf', SwfIsLoad = true where id = 20");
    player().OpenGame("20");
    EXPECT_EQ(ui().flash->Movie(), "brimlow.swf");

    // A preset label shows that the next download starts the label again at 0%.
    ui().lblProg->setText("55%");
    player().OpenGame("9");
    EXPECT_EQ(ui().lblProg->text(), "0%");
    ASSERT_TRUE(WaitFor([&] { return !ui().pnlControl->isHidden(); }));
    EXPECT_TRUE(flashShows(0x3050E0));
}

TEST_F(PlayerTest, SecondUncachedGameRunsQueuedAndReportsWithoutStarting) {
    // 200 ms per part keeps 7 downloading when 9 is asked for.
    slowMs = 200;
    player().OpenGame("7");
    ASSERT_TRUE(
        WaitFor([&] { return state().SwfDownloadBusy.load(); }));  // its download holds the panel
    player().OpenGame("9");  // queued: the panel keeps the first download
    EXPECT_EQ(ui().lblFlashName->text(), "\u3000游戏9");
    // Both downloads finish one after the other. The 20-second limit allows for the slowed parts.
    ASSERT_TRUE(WaitFor([&] { return cached(7) && cached(9) && !state().SwfDownloadBusy; }, 20000));
    ASSERT_TRUE(WaitFor([&] {
        return window->StatusPanel(1)->text() ==
               "队列中的任务已完成，您可到到已玩过的游戏列表里查看";
    }));
    // Neither game started: 7 is no longer the current game, 9 was queued.
    EXPECT_EQ(ui().flash->Movie(), "brimlow.swf");
    EXPECT_TRUE(ui().pnlControl->isHidden());
    EXPECT_FALSE(ui().pnlProg->isHidden());
}

TEST_F(PlayerTest, PlayPauseAndStopChangeWhatRufflePlays) {
    player().OpenGame("3");
    ASSERT_TRUE(flashShows(kGreen));
    ASSERT_TRUE(WaitFor([&] { return flashState().playing; }));

    click(ui().lblBPlay);  // pause
    EXPECT_FALSE(state().IsPlaying);
    EXPECT_TRUE(shows(ui().btnPlay, "player1"));
    EXPECT_TRUE(WaitFor([&] { return !flashState().playing; }));
    click(ui().lblBPlay);  // play on
    EXPECT_TRUE(state().IsPlaying);
    EXPECT_TRUE(shows(ui().btnPlay, "player"));
    EXPECT_TRUE(WaitFor([&] { return flashState().playing; }));

    click(ui().lblStop);  // back to the first frame, halted
    EXPECT_FALSE(state().IsPlaying);
    EXPECT_TRUE(shows(ui().btnPlay, "player1"));
    EXPECT_EQ(ui().flash->Movie(), dir.file("swf/g3.swf"));
    // Stop keeps the movie loaded but halted, which Ruffle reports through its state.
    EXPECT_TRUE(WaitFor([&] { return flashState().loaded && !flashState().playing; }));
    click(ui().lblStop);  // halted already: nothing
    EXPECT_FALSE(state().IsPlaying);

    // Hover pictures follow the state; a click shows the plain picture at once.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(ui().lblBPlay, &enter);
    EXPECT_TRUE(shows(ui().btnPlay, "player1hover"));
    click(ui().lblBPlay);
    EXPECT_TRUE(shows(ui().btnPlay, "player"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(ui().lblBPlay, &leave);
    EXPECT_TRUE(shows(ui().btnPlay, "player"));
    QCoreApplication::sendEvent(ui().lblStop, &enter);
    EXPECT_TRUE(shows(ui().btnStop, "stophover"));
    QCoreApplication::sendEvent(ui().lblStop, &leave);
    EXPECT_TRUE(shows(ui().btnStop, "stop"));
    QCoreApplication::sendEvent(ui().lblAddColl, &enter);
    // The favourites label underlines and shows a pointing hand while hovered, and goes back to
    // white, not underlined, on leave.
    EXPECT_TRUE(ui().lblAddColl->font().underline());
    EXPECT_EQ(ui().lblAddColl->cursor().shape(), Qt::PointingHandCursor);
    QCoreApplication::sendEvent(ui().lblAddColl, &leave);
    EXPECT_FALSE(ui().lblAddColl->font().underline());
    EXPECT_EQ(ui().lblAddColl->palette().color(QPalette::WindowText), QColor(Qt::white));
}

TEST_F(PlayerTest, PreviousAndNextWalkTheCategoryWithWraps) {
    for (int id : {7, 9})
        writeFile(dir.file(QStringLiteral("swf/g%1.swf").arg(id)), movie(0x101010));
    dm->adoConn.Execute("update flash set SwfIsLoad = true");
    // Nothing to walk yet: no category chosen, then no game opened.
    click(ui().lblBNext);
    EXPECT_EQ(state().CurrentGameId, QString());
    state().CurrentClassName = "Tom's 冒险";
    click(ui().lblBPrevious);
    EXPECT_EQ(state().CurrentGameId, QString());

    // Tom's 冒险 holds 3, 7, 9 and 11 in that order. Previous from 3 wraps to 11, and next from 11
    // wraps to 3.
    const struct {
        const char* from;
        bool next;
        const char* to;
    } steps[] = {{"7", false, "3"},
                 {"7", true, "9"},
                 {"9", true, "11"},
                 {"11", true, "3"},
                 {"3", false, "11"}};
    for (const auto& s : steps) {
        player().OpenGame(s.from);
        click(s.next ? ui().lblBNext : ui().lblBPrevious);
        EXPECT_EQ(state().CurrentGameId, s.to) << s.from << (s.next ? " next" : " previous");
    }

    // A game from elsewhere: the walk follows the chosen category.
    state().CurrentClassName = "单人";
    player().OpenGame("9");
    click(ui().lblBNext);
    EXPECT_EQ(state().CurrentGameId, "20");
    click(ui().lblBPrevious);
    EXPECT_EQ(state().CurrentGameId, "20");
    state().CurrentClassName = "空的";
    click(ui().lblBNext);
    EXPECT_EQ(state().CurrentGameId, "20");
}

TEST_F(PlayerTest, DescriptionToggleAndResizeKeepTheirPages) {
    state().CurrentClassName = "Tom's 冒险";
    player().OpenGame("3");
    // With the right panel hidden, showing the description must also bring the right panel back.
    window->btnHideRightClick();  // the right panel hidden
    ASSERT_TRUE(ui().pnlRight->isHidden());
    click(ui().lblShowRemark);
    EXPECT_FALSE(ui().pnlRight->isHidden());
    EXPECT_FALSE(ui().pnlDescription->isHidden());
    EXPECT_EQ(ui().lblShowRemark->text(), "隐藏游戏说明");
    click(ui().lblBNext);  // opening another game hides it again
    EXPECT_TRUE(ui().pnlDescription->isHidden());
    EXPECT_EQ(ui().lblShowRemark->text(), "显示游戏说明");

    window->BringPageToFront(4);
    // Resizing the window must leave the front tab as it was.
    window->resize(1000, 700);
    QTest::qWait(200);
    EXPECT_EQ(ui().TabPage->currentIndex(), 4);
}

TEST_F(PlayerTest, FullScreenInAndOutTwice) {
    player().OpenGame("3");
    ASSERT_TRUE(flashShows(kGreen));
    // Two rounds check that the control can leave full screen and enter it again.
    for (int round = 0; round < 2; ++round) {
        click(ui().lblFullScreen);
        TfrmFullScreen* full = player().FullScreen();
        ASSERT_NE(full, nullptr);
        // The flash control is moved into the full-screen window, and on Escape it returns to
        // pnlFlash.
        EXPECT_EQ(ui().flash->parentWidget(), full);
        EXPECT_TRUE(full->isVisible());
        EXPECT_TRUE(full->windowState() & Qt::WindowFullScreen);
        EXPECT_TRUE(full->windowFlags() & Qt::FramelessWindowHint);
        // Asked again while open: the same window comes to the front, the program goes on.
        click(ui().lblFullScreen);
        EXPECT_EQ(player().FullScreen(), full);
        EXPECT_TRUE(flashShows(kGreen));

        // Escape goes to the focused widget, or to the full-screen window when nothing has focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : full,
                        Qt::Key_Escape);
        EXPECT_FALSE(full->isVisible());
        EXPECT_EQ(ui().flash->parentWidget(), ui().pnlFlash);
        // The game keeps playing after full screen ends.
        EXPECT_TRUE(state().IsPlaying);
    }
    EXPECT_TRUE(flashShows(kGreen));
}

}  // namespace
