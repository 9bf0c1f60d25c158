// The thumbnail grid with a real catalogue, real widgets and a loopback game site: pages and
// their labels, cached and downloaded pictures in the right rows, 20 downloads at a time, late
// downloads, quick category changes, and damaged or unsafe thumbnails.
#include <gtest/gtest.h>

#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QMainWindow>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/pages/category_page.h"
#include "app/shared_state.h"
#include "app/thumbnail_model.h"
#include "data/catalogue_connection.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_app_dir.h"
#include "tools/catalogue/catalogue_builder.h"
#include "ui_MainForm.h"

namespace {

using testing_support::WaitFor;

// A hue step of 37 degrees, wrapped at 360, gives each id its own colour. For example, id 10 gets
// hue 370 % 360 = 10.
QColor colourOf(int id) {
    return QColor::fromHsv((id * 37) % 360, 220, 230);
}

// The default 120x70 matches the size of a grid cell, as pictureIn's checks show.
QByteArray pictureOf(int id, QSize size = {120, 70}, bool gif = false) {
    return gif ? testing_support::GifPicture(colourOf(id), size)
               : testing_support::JpegPicture(colourOf(id), size);
}

// Each channel may be off by up to 15 to absorb JPEG loss, and the pixel must be fully opaque, so
// transparent padding never counts as a match.
bool near(QRgb a, QColor b) {
    return qAlpha(a) == 255 && qAbs(qRed(a) - b.red()) < 16 && qAbs(qGreen(a) - b.green()) < 16 &&
           qAbs(qBlue(a) - b.blue()) < 16;
}

class ThumbnailGridTest : public ::testing::Test {
  protected:
    static constexpr const char* kBig = "连连看";        // games 1–120
    static constexpr const char* kSmall = "Tom's 冒险";  // games 201–203

    void SetUp() override {
        site.routes().Get(
            R"(/flashpic/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
                // The capture group is the file name after /flashpic/, which is also the key into
                // pictures.
                const std::string name = req.matches[1];
                std::unique_lock guard(lock);
                requested.push_back(name);
                // inFlight counts requests being served, and mostInFlight keeps the peak that the
                // tests compare against the download limit.
                mostInFlight = std::max(mostInFlight, ++inFlight);
                arrived.notify_all();
                // The first requests may be held until a number of them have arrived.
                arrived.wait_for(guard, std::chrono::seconds(5),
                                 [this] { return requested.size() >= size_t(holdUntil); });
                // The lock is released during the delay so that other requests can register and
                // the test thread can read the counters.
                guard.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.load()));
                guard.lock();
                // The count drops before the reply is sent, so inFlightNow() reaching 0 means
                // every handler has finished.
                --inFlight;
                auto found = pictures.find(name);
                if (found == pictures.end()) {
                    res.status = 404;
                    return;
                }
                res.set_content(found->second.toStdString(), "image/jpeg");
            });
        site.start();
        // Points the application's picture downloads at the loopback site instead of the real one.
        qputenv("JOYPARLOR_SITE", QByteArray::fromStdString(site.url("")));

        fixtures::CatalogueBuilder b(dir.catalogue().toStdString());
        b.addCategory({1, "益智游戏", 0});
        b.addCategory({11, kBig, 1});
        b.addCategory({12, kSmall, 1});
        b.addCategory({13, "空的", 1});
        // begin and commit wrap the 123 game rows in one transaction.
        b.begin();
        for (int id = 1; id <= 120; ++id)
            b.addGame(game(id, kBig));
        for (int id = 201; id <= 203; ++id)
            b.addGame(game(id, kSmall));
        b.commit();
        // Every game has a picture on the site, but none is cached yet. Tests that want cached
        // pictures call cache().
        for (int id = 1; id <= 203; ++id)
            pictures[name(id)] = pictureOf(id);
        QDir().mkpath(dir.file("flashpic"));
        catalogue.Open(dir.catalogue());

        // The page is built on the widgets that setupUi creates, so setupUi must run first.
        ui.setupUi(&window);
        page = std::make_unique<TCategoryPage>(ui, state, catalogue);
        window.show();
    }
    void TearDown() override {
        // Downloads still running finish before the site and the catalogue go.
        testing_support::WaitForWorkers();
        page.reset();
        qunsetenv("JOYPARLOR_SITE");
    }

    // Names take the form g<id>.jpg. The same name serves as the catalogue's pic column, the site
    // path and the cache file.
    static std::string name(int id) { return "g" + std::to_string(id) + ".jpg"; }
    static fixtures::Game game(int id, const char* category) {
        fixtures::Game g;
        g.id = id;
        g.flashname = "游戏" + std::to_string(id);
        g.classname = category;
        g.pic = name(id);
        return g;
    }
    // Both readers lock because the route handler changes these members on the server's threads.
    int inFlightNow() {
        std::lock_guard guard(lock);
        return inFlight;
    }
    std::vector<std::string> requests() {
        std::lock_guard guard(lock);
        return requested;
    }
    // Marks games as cached, with their files in the cache folder.
    void cache(int from, int to) {
        // The file is written before the flag is set, so a flagged row always has its picture on
        // disk.
        for (int id = from; id <= to; ++id) {
            QFile f(dir.file("flashpic/" + QString::fromStdString(name(id))));
            f.open(QIODevice::WriteOnly);
            f.write(pictures[name(id)]);
            catalogue.Execute(
                QStringLiteral("update flash set PicIsLoad = true where id = %1").arg(id));
        }
    }
    void choose(const char* category) { page->SelectCategory(QString::fromUtf8(category)); }
    // Waits until the page worker has closed the update bracket.
    bool pageListed() {
        return WaitFor([this] { return ui.lsvPics->updatesEnabled(); });
    }
    TThumbnailModel& grid() { return page->Thumbnails(); }
    // Reads the decoration pixmap of a row as an image, so single pixels can be sampled.
    QImage pictureIn(int row) {
        return grid().data(grid().index(row), Qt::DecorationRole).value<QPixmap>().toImage();
    }
    // Samples the centre of a 120x70 cell, which stays inside a picture of the full cell size.
    bool rowShows(int row, int id) { return near(pictureIn(row).pixel(60, 35), colourOf(id)); }
    bool allPicturesIn() {
        for (int r = 0; r < grid().rowCount(); ++r)
            if (!grid().HasPicture(r))
                return false;
        return true;
    }
    // Counts games in the range whose PicIsLoad column holds -1.
    int cachedFlags(int from, int to) {
        return catalogue
            .Execute(QStringLiteral(
                         "select count(*) from flash where PicIsLoad = -1 and id between %1 and %2")
                         .arg(from)
                         .arg(to))
            .Fields(0)
            .AsInteger();
    }

    // Members are destroyed in reverse order, so the page goes first and the site and temporary
    // folder go last.
    testing_support::TempAppDir dir;
    testing_support::LoopbackServer site;
    std::mutex lock;
    std::map<std::string, QByteArray> pictures;
    std::vector<std::string> requested;
    int inFlight = 0;
    int mostInFlight = 0;
    // Zero means no request waits. A value of N holds the first requests until N have arrived, or
    // until 5 seconds pass.
    int holdUntil = 0;
    std::condition_variable arrived;
    // Atomic because the handler reads it after dropping the lock.
    std::atomic<int> delayMs{0};
    TCatalogueConnection catalogue;
    QMainWindow window;
    Ui::TfrmMain ui;
    TSharedState state;
    std::unique_ptr<TCategoryPage> page;
};

// 120 games at fifty per page give pages of 50, 50 and 20, so three pages.
TEST_F(ThumbnailGridTest, PagesOfFiftyWithTheirLabels) {
    cache(1, 120);
    choose(kBig);
    ASSERT_TRUE(pageListed());
    EXPECT_EQ(state.PageCount, 3);
    EXPECT_EQ(grid().rowCount(), 50);
    EXPECT_EQ(ui.lblNowPage->text(), "当前页: 1/3");
    EXPECT_FALSE(ui.pnlPage->isHidden());
    EXPECT_FALSE(ui.lblPrevious->isEnabled());
    EXPECT_TRUE(ui.lblNext->isEnabled());
    EXPECT_EQ(ui.lblCount->text(), "该分类共有120个游戏");
    // Every picture cached: all are in when the page shows, and nothing is downloaded.
    EXPECT_TRUE(allPicturesIn());
    EXPECT_TRUE(rowShows(0, 1));
    EXPECT_TRUE(rowShows(49, 50));
    EXPECT_EQ(grid().GameId(49), "50");

    // A real click on "下一页", twice.
    for (int expected : {2, 3}) {
        QTest::mouseClick(ui.lblNext, Qt::LeftButton);
        ASSERT_TRUE(pageListed());
        EXPECT_EQ(state.CurrentPage, expected);
    }
    EXPECT_EQ(grid().rowCount(), 20);
    EXPECT_EQ(grid().GameId(0), "101");
    EXPECT_EQ(ui.lblNowPage->text(), "当前页: 3/3");
    EXPECT_TRUE(ui.lblPrevious->isEnabled());
    EXPECT_FALSE(ui.lblNext->isEnabled());
    // The click must change nothing, so Previous then moves from page 3 to page 2.
    QTest::mouseClick(ui.lblNext, Qt::LeftButton);  // disabled: takes no click
    QTest::mouseClick(ui.lblPrevious, Qt::LeftButton);
    ASSERT_TRUE(pageListed());
    EXPECT_EQ(ui.lblNowPage->text(), "当前页: 2/3");
    // Every picture was cached, so none of the page changes made a request.
    EXPECT_TRUE(requests().empty());

    // The hover look of the paging labels.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(ui.lblNext, &enter);
    EXPECT_TRUE(ui.lblNext->font().underline());
    EXPECT_EQ(ui.lblNext->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(ui.lblNext->palette().color(QPalette::WindowText), QColor(0xC0, 0xC0, 0xC0));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(ui.lblNext, &leave);
    EXPECT_FALSE(ui.lblNext->font().underline());
    EXPECT_EQ(ui.lblNext->palette().color(QPalette::WindowText), QColor(Qt::black));

    // A small category fits one page; an empty one has none.
    choose(kSmall);
    ASSERT_TRUE(pageListed());
    EXPECT_EQ(ui.lblNowPage->text(), "当前页: 1/1");
    EXPECT_FALSE(ui.lblPrevious->isEnabled());
    EXPECT_FALSE(ui.lblNext->isEnabled());
    // A category with no games shows no rows and zero pages, and disables both paging labels.
    choose("空的");
    ASSERT_TRUE(pageListed());
    EXPECT_EQ(grid().rowCount(), 0);
    EXPECT_EQ(state.PageCount, 0);
    EXPECT_EQ(ui.lblNowPage->text(), "当前页: 0/0");
    EXPECT_FALSE(ui.lblPrevious->isEnabled());
    EXPECT_FALSE(ui.lblNext->isEnabled());
    EXPECT_EQ(ui.lblCount->text(), "该分类共有0个游戏");
}

TEST_F(ThumbnailGridTest, MissingPicturesArriveTwentyAtATimeFromTheLastRowUp) {
    // The first requests wait for each other: no download ends before twenty are under way, so
    // the first twenty requests are the first twenty dispatched.
    holdUntil = 20;
    // Each released request still stays open for 50 ms, which keeps all twenty slots busy long
    // enough to measure the peak.
    delayMs = 50;
    choose(kBig);
    ASSERT_TRUE(pageListed());
    EXPECT_EQ(grid().rowCount(), 50);  // listed at once, pictures still to come
    ASSERT_TRUE(WaitFor([this] { return allPicturesIn(); }, 30000));
    EXPECT_EQ(mostInFlight, 20);
    const std::vector<std::string> asked = requests();
    ASSERT_EQ(asked.size(), 50u);
    // Compared as sets, because the twenty concurrent requests reach the site in no fixed order.
    std::set<std::string> firstTwenty(asked.begin(), asked.begin() + 20);
    std::set<std::string> lastRows;
    for (int id = 31; id <= 50; ++id)
        lastRows.insert(name(id));
    EXPECT_EQ(firstTwenty, lastRows);
    for (int row = 0; row < 50; ++row)
        EXPECT_TRUE(rowShows(row, row + 1)) << "row " << row;
    // Flags are written after the pictures appear, so the test waits for all 50.
    EXPECT_TRUE(WaitFor([this] { return cachedFlags(1, 50) == 50; }));
    EXPECT_TRUE(QFile::exists(dir.file("flashpic/g17.jpg")));

    // The next visit takes them from the cache.
    choose(kSmall);
    ASSERT_TRUE(pageListed());
    ASSERT_TRUE(WaitFor([this] { return allPicturesIn(); }));
    // The count is taken after the small category's three pictures have arrived, so returning to
    // the big one must add no requests.
    const size_t before = requests().size();
    choose(kBig);
    ASSERT_TRUE(pageListed());
    EXPECT_TRUE(allPicturesIn());
    EXPECT_EQ(requests().size(), before);
}

TEST_F(ThumbnailGridTest, FailedDownloadsLeaveNoFileAndNoFlag) {
    {
        // The lock is needed because the route handler reads the map on server threads.
        std::lock_guard guard(lock);
        for (int id = 201; id <= 202; ++id)
            pictures.erase(name(id));
    }
    choose(kSmall);
    ASSERT_TRUE(pageListed());
    ASSERT_TRUE(WaitFor([this] { return requests().size() == 3 && inFlightNow() == 0; }));
    ASSERT_TRUE(WaitFor([this] { return grid().HasPicture(2); }));
    // The pause gives any wrong late result time to appear before the first two rows are checked.
    QTest::qWait(200);
    EXPECT_FALSE(grid().HasPicture(0));
    EXPECT_FALSE(grid().HasPicture(1));
    EXPECT_EQ(cachedFlags(201, 203), 1);
    EXPECT_EQ(QDir(dir.file("flashpic")).entryList(QDir::Files), QStringList({"g203.jpg"}));

    // Nobody listening at the site's address.
    qputenv("JOYPARLOR_SITE",
            QByteArray("http://127.0.0.1:") + QByteArray::number(testing_support::ClosedPort()));
    choose(kBig);
    ASSERT_TRUE(pageListed());
    // After a second, no failed connection may have left a flag or a file behind.
    QTest::qWait(1000);
    EXPECT_EQ(cachedFlags(1, 120), 0);
    EXPECT_EQ(QDir(dir.file("flashpic")).entryList(QDir::Files), QStringList({"g203.jpg"}));
    EXPECT_FALSE(allPicturesIn());
}

TEST_F(ThumbnailGridTest, LateDownloadsOnlyFillRowsThatStillShowTheirGame) {
    // 400 ms per request keeps page 1's downloads running while the page changes.
    delayMs = 400;
    choose(kBig);
    ASSERT_TRUE(pageListed());
    ASSERT_TRUE(WaitFor([this] { return inFlightNow() > 0; }));
    page->lblNextClick();  // the user moves on while page 1 downloads
    ASSERT_TRUE(pageListed());
    EXPECT_EQ(grid().GameId(0), "51");
    // The flags reach 100, so page 1's late downloads were still cached even though the grid no
    // longer shows their games.
    ASSERT_TRUE(WaitFor([this] { return cachedFlags(1, 100) == 100; }, 30000));
    QTest::qWait(200);
    // Page 1's pictures were dropped; page 2's own arrived in their rows.
    for (int row = 0; row < 50; ++row)
        EXPECT_TRUE(rowShows(row, row + 51)) << "row " << row;
}

TEST_F(ThumbnailGridTest, QuickCategoryChangesShowOnlyTheLastChoice) {
    cache(1, 120);
    // Ten selections in quick succession: only the last one, kSmall, may decide what the grid and
    // the count label show.
    for (int round = 0; round < 5; ++round) {
        choose(kBig);
        choose(kSmall);
    }
    ASSERT_TRUE(pageListed());
    QTest::qWait(300);
    ASSERT_EQ(grid().rowCount(), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(grid().GameId(row), QString::number(201 + row));
    EXPECT_EQ(ui.lblCount->text(), "该分类共有3个游戏");
}

TEST_F(ThumbnailGridTest, DamagedOddSizedAndUnsafePicturesKeepThePageListed) {
    cache(1, 50);
    auto put = [&](int id, const QByteArray& bytes) {
        QFile f(dir.file("flashpic/" + QString::fromStdString(name(id))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    // A GIF header followed by junk cannot be decoded, so its row stays without a picture.
    put(3, QByteArray("GIF89a") + QByteArray(64, '\x55'));  // damaged
    // 100x50 is drawn in the top-left corner of the 120x70 cell. Pixel (50, 25) has the game's
    // colour and (110, 60) stays transparent.
    put(4, pictureOf(4, {100, 50}));                        // smaller: top-left corner
    put(5, pictureOf(5, {200, 100}, true));                 // larger GIF: cut
    // Names that are not plain file names are never used as paths nor fetched.
    catalogue.Execute("update flash set pic = '../evil.jpg', PicIsLoad = 0 where id = 6");
    catalogue.Execute("update flash set pic = 'sub/x.jpg', PicIsLoad = -1 where id = 7");

    choose(kBig);
    ASSERT_TRUE(pageListed());
    EXPECT_EQ(grid().rowCount(), 50);
    // Rows 2, 5 and 6 hold games 3, 6 and 7: the damaged picture and the two unusable names.
    EXPECT_FALSE(grid().HasPicture(2));
    EXPECT_FALSE(grid().HasPicture(5));
    EXPECT_FALSE(grid().HasPicture(6));
    EXPECT_TRUE(grid().HasPicture(49));
    const QImage small = pictureIn(3);
    EXPECT_EQ(small.size(), QSize(120, 70));
    EXPECT_TRUE(near(small.pixel(50, 25), colourOf(4)));
    EXPECT_EQ(qAlpha(small.pixel(110, 60)), 0);
    const QImage cut = pictureIn(4);
    EXPECT_EQ(cut.size(), QSize(120, 70));
    EXPECT_TRUE(near(cut.pixel(119, 69), colourOf(5)));
    QTest::qWait(300);
    // Games 1 to 50 are all cached, and game 6's name is refused, so the site sees no request at
    // all.
    EXPECT_TRUE(requests().empty());
    EXPECT_FALSE(QFile::exists(dir.file("evil.jpg")));
}

}  // namespace
