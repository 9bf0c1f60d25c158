// The game download without the window: progress arithmetic, the busy flag on every path, the
// file written whole, and names that would leave the cache folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <atomic>

#include "data/catalogue_connection.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_app_dir.h"
#include "tools/catalogue/catalogue_builder.h"
#include "workers/download_swf.h"
#include "workers/game_download_view.h"

namespace {

using testing_support::WaitFor;

// The percent is truncated, not rounded. So 2/3 shows "66%", 999/1000 stays at "99%" until the
// last byte, and a maximum of 0 gives "0%" instead of dividing by zero.
TEST(ProgressPercent, IsTheWholePercentOfTheBar) {
    const struct {
        qint64 position, maximum;
        const char* text;
    } cases[] = {{250, 1000, "25%"}, {999, 1000, "99%"}, {1000, 1000, "100%"}, {0, 1000, "0%"},
                 {1, 3, "33%"},      {2, 3, "66%"},      {5, 0, "0%"}};
    for (const auto& c : cases)
        EXPECT_EQ(ProgressPercent(c.position, c.maximum), c.text) << c.position << "/" << c.maximum;
}

// Records what downloads tell the window.
class RecordingView final : public IGameDownloadView {
  public:
    // Registers itself as the view that downloads report to, and unregisters in the destructor. As
    // the last member of the fixture it is destroyed first, so the fixture's other members are
    // still alive when it goes.
    RecordingView() { SetGameDownloadView(this); }
    ~RecordingView() override { SetGameDownloadView(nullptr); }
    void DownloadWorkBegin(qint64 announced) override { begun.push_back(announced); }
    void DownloadWork(qint64 received) override { work.push_back(received); }
    void PlayGame(const QString& id, const QString& path) override { played << id + " " + path; }
    void QueuedDownloadDone() override { ++queuedDone; }

    std::vector<qint64> begun, work;
    QStringList played;
    int queuedDone = 0;
};

class GameDownloadTest : public ::testing::Test {
  protected:
    // The site serves only big.swf, so any other name gets no content. Game 5 is the only
    // catalogue row, and the swf folder is created because downloads write into it and do not
    // create it.
    void SetUp() override {
        site.routes().Get("/flashfile/big.swf",
                          [this](const httplib::Request&, httplib::Response& res) {
                              res.set_content(big, "application/x-shockwave-flash");
                          });
        site.start();
        {
            fixtures::CatalogueBuilder b(dir.catalogue().toStdString());
            fixtures::Game game;
            game.id = 5;
            game.classname = "x";
            b.addGame(game);
        }
        QDir().mkpath(dir.file("swf"));
        catalogue.Open(dir.catalogue());
    }
    // Builds a download without starting it. Every download shares the fixture's busy flag, and
    // each one that ends bumps ended, which the tests poll to know it has finished.
    TDownloadSwf* download(const std::string& file, bool queued = false) {
        auto* d = new TDownloadSwf;
        d->Url = QString::fromStdString(site.url("/flashfile/" + file));
        d->LocalFile = dir.file("swf/") + QString::fromStdString(file);
        d->GameId = "5";
        d->Queued = queued;
        d->SwfDownloadBusy = &busy;
        d->Catalogue = &catalogue;
        d->OnTerminate = [this](TThread*) { ++ended; };
        return d;
    }
    bool cached() {
        return catalogue.Execute("select SwfIsLoad from flash where id = 5").Fields(0).AsBoolean();
    }

    // 1 << 20 filler bytes after the three-byte header, so 1048579 bytes in all. That is large
    // enough to arrive in many packets and to exercise the per-percent throttling.
    const std::string big = "FWS" + std::string(1 << 20, 'x');
    testing_support::TempAppDir dir;
    testing_support::LoopbackServer site;
    TCatalogueConnection catalogue;
    std::atomic<bool> busy{false};
    int ended = 0;
    RecordingView view;
};

TEST_F(GameDownloadTest, ClaimsTheProgressStoresTheFileAndPlays) {
    download("big.swf")->Resume();
    ASSERT_TRUE(WaitFor([this] { return ended == 1; }));
    EXPECT_EQ(view.begun, std::vector<qint64>({qint64(big.size())}));
    // One report per new whole percent, not one per packet, ending with the whole size.
    ASSERT_FALSE(view.work.empty());
    // One report per whole percent, from 0 to 100, gives at most 101 reports.
    EXPECT_LE(view.work.size(), 101u);
    EXPECT_EQ(view.work.back(), qint64(big.size()));
    EXPECT_TRUE(std::is_sorted(view.work.begin(), view.work.end()));
    EXPECT_EQ(view.played, QStringList({"5 " + dir.file("swf/big.swf")}));
    QFile file(dir.file("swf/big.swf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.size(), qint64(big.size()));
    EXPECT_TRUE(cached());
    EXPECT_FALSE(busy);
    // Only the finished file remains, so no partial or temporary file is left beside it.
    EXPECT_EQ(QDir(dir.file("swf")).entryList(QDir::Files), QStringList({"big.swf"}));
}

// A queued download must not touch the busy flag, which belongs to the download already showing
// progress. It reports through QueuedDownloadDone instead of starting play or announcing a size.
TEST_F(GameDownloadTest, QueuedDownloadReportsAndLeavesTheFlag) {
    busy = true;  // another download shows its progress
    download("big.swf", true)->Resume();
    ASSERT_TRUE(WaitFor([this] { return ended == 1; }));
    EXPECT_EQ(view.queuedDone, 1);
    EXPECT_TRUE(view.played.isEmpty());
    EXPECT_TRUE(view.begun.empty());
    EXPECT_TRUE(busy);
    EXPECT_TRUE(cached());
}

TEST_F(GameDownloadTest, EveryFailureClearsTheFlagAndLeavesNothing) {
    // A missing file on the site; a name that leaves the cache folder; a catalogue that cannot
    // be updated after the file was written.
    download("missing.swf")->Resume();
    ASSERT_TRUE(WaitFor([this] { return ended == 1; }));
    EXPECT_FALSE(busy);
    EXPECT_FALSE(cached());

    busy = false;
    auto* outside = download("big.swf");
    // "swf/../big.swf" resolves to a file beside the cache folder. The download must refuse to
    // write it and must still clear the flag.
    outside->LocalFile = dir.file("swf/../big.swf");
    outside->Resume();
    ASSERT_TRUE(WaitFor([this] { return ended == 2; }));
    EXPECT_FALSE(busy);
    EXPECT_FALSE(QFile::exists(dir.file("big.swf")));

    // Renaming the column makes the catalogue update fail after the file has been written. That
    // failure must neither start the game nor report a queued completion.
    catalogue.Execute("alter table flash rename column SwfIsLoad to Other");
    download("big.swf")->Resume();
    ASSERT_TRUE(WaitFor([this] { return ended == 3; }));
    EXPECT_FALSE(busy);
    EXPECT_TRUE(view.played.isEmpty());
    EXPECT_EQ(view.queuedDone, 0);
}

}  // namespace
