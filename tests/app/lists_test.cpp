// The favourites, played and search lists with a real catalogue, real widgets and the loopback
// site: counts and texts, the category filter, the popup menu, adding a favourite, searching.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>

#include "app/game_list_model.h"
#include "app/main_form.h"
#include "app/pages/collection_page.h"
#include "app/pages/player_page.h"
#include "app/pages/search_page.h"
#include "data/game_data_module.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/start_window.h"
#include "ui_MainForm.h"

namespace {

using testing_support::WaitFor;

// Each test gets a fresh catalogue and a started program. TearDown waits for the background
// workers before the window goes, so none of them outlives it.
class ListsTest : public ::testing::Test, protected testing_support::SiteAndCatalogue {
  protected:
    void SetUp() override {
        writeCatalogue();
        testing_support::StartProgram(dm, window);
    }
    void TearDown() override {
        testing_support::WaitForWorkers();
        window.reset();
    }
    Ui::TfrmMain& ui() { return window->Form(); }
    TCollectionPage& favourites() { return window->CollectionPage(); }
    // Each row becomes "name|category|id", with the id taken from the model because it is not a
    // column.
    QStringList rows(const TGameListModel& list) {
        QStringList out;
        for (int r = 0; r < list.rowCount(); ++r)
            out << list.data(list.index(r, 0), Qt::DisplayRole).toString() + "|" +
                       list.data(list.index(r, 1), Qt::DisplayRole).toString() + "|" +
                       list.GameId(r);
        return out;
    }
    // Sets both the current index and a whole-row selection, as a user's click would.
    void select(QTreeView* view, int row) {
        view->setCurrentIndex(view->model()->index(row, 0));
        view->selectionModel()->select(
            view->model()->index(row, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    void chooseCollClass(const QString& name) {
        QTreeWidget* tree = ui().collClassTree;
        // findItems must find the name, because first() on an empty result is not allowed.
        tree->setCurrentItem(tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).first());
    }
    void search(const QString& keyword, int category) {
        ui().txtKeyWord->setText(keyword);
        ui().cboClassName->setCurrentIndex(category);
        QTest::mouseClick(ui().btnSearch, Qt::LeftButton);
    }
    // Reads one boolean column of one game straight from the catalogue rather than through the
    // widgets.
    bool flag(const char* column, int id) {
        return dm->adoConn
            .Execute(QStringLiteral("select %1 from flash where id = %2").arg(column).arg(id))
            .Fields(0)
            .AsBoolean();
    }

    std::unique_ptr<TMyDM> dm;
    std::unique_ptr<TfrmMain> window;
};

TEST_F(ListsTest, FavouritesAndPlayedGamesWithTheCategoryFilter) {
    QTest::mouseClick(ui().btnShowCollection, Qt::LeftButton);
    // The catalogue starts with games 2 and 7 as favourites, listed in that order.
    EXPECT_EQ(rows(favourites().List()), QStringList({"游戏2|跑酷|2", "游戏7|Tom's 冒险|7"}));
    EXPECT_EQ(ui().lblCollection->text(), "该分类共收藏2个游戏");
    EXPECT_EQ(favourites().List().columnCount(), 3);  // the id is never a column

    chooseCollClass("Tom's 冒险");  // a quote in the name
    EXPECT_EQ(rows(favourites().List()), QStringList({"游戏7|Tom's 冒险|7"}));
    EXPECT_EQ(ui().lblCollection->text(), "该分类共收藏1个游戏");
    QTest::mouseClick(ui().btnShowCollection, Qt::LeftButton);  // all categories again
    EXPECT_EQ(favourites().List().rowCount(), 2);

    // The downloaded list is read through the same model as the favourites. No game is downloaded
    // at first; marking 3 and 6 makes the count 2, and the category 拼图 holds neither of them.
    QTest::mouseClick(ui().btnShowDownloaded, Qt::LeftButton);
    EXPECT_EQ(favourites().List().rowCount(), 0);
    EXPECT_EQ(ui().lblCollection->text(), "该分类共有0个游戏已下载");
    dm->adoConn.Execute("update flash set SwfIsLoad = true where id in (3, 6)");
    QTest::mouseClick(ui().btnShowDownloaded, Qt::LeftButton);
    EXPECT_EQ(ui().lblCollection->text(), "该分类共有2个游戏已下载");
    chooseCollClass("拼图");
    EXPECT_EQ(ui().lblCollection->text(), "该分类共有0个游戏已下载");

    // A double click on a row opens its game.
    window->BringPageToFront(4);
    QTest::mouseClick(ui().btnShowCollection, Qt::LeftButton);
    // Row 1 of the unfiltered favourites is game 7, which the double click makes the current game.
    const QRect second = ui().lsvCollection->visualRect(favourites().List().index(1, 0));
    testing_support::DoubleClick(ui().lsvCollection->viewport(), second.center());
    EXPECT_EQ(window->State().CurrentGameId, "7");
}

TEST_F(ListsTest, PopupMenuRemovesFavouritesAndDownloadsAgain) {
    // "从收藏夹移除" does nothing on the played list.
    dm->adoConn.Execute("update flash set SwfIsLoad = true where id = 2");
    QTest::mouseClick(ui().btnShowDownloaded, Qt::LeftButton);
    // The only downloaded game is 2, so row 0 is game 2, and it stays a favourite.
    select(ui().lsvCollection, 0);
    favourites().N1Click();
    EXPECT_TRUE(flag("Collection", 2));

    // On the favourites of one category it removes the game and lists all favourites.
    chooseCollClass("Tom's 冒险");
    QTest::mouseClick(ui().btnShowCollection, Qt::LeftButton);
    chooseCollClass("跑酷");
    ASSERT_EQ(rows(favourites().List()), QStringList({"游戏2|跑酷|2"}));
    select(ui().lsvCollection, 0);
    favourites().N1Click();
    EXPECT_FALSE(flag("Collection", 2));
    EXPECT_EQ(rows(favourites().List()), QStringList({"游戏7|Tom's 冒险|7"}));
    EXPECT_EQ(ui().lblCollection->text(), "该分类共收藏1个游戏");
    EXPECT_EQ(favourites().lsvCollMenu().actions()[0]->text(), "从收藏夹移除");

    // "重新下载" deletes the cached file and fetches it again from the site.
    QDir().mkpath(dir.file("swf"));
    QFile old(dir.file("swf/g7.swf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    dm->adoConn.Execute("update flash set SwfIsLoad = true where id = 7");
    // The fresh content differs from "old" in both text and length. So the wait ends only after
    // the refetch has replaced the file and the row is marked downloaded again.
    const QByteArray fresh = QByteArray("FWS") + QByteArray(5000, 'n');
    putOnSite("flashfile/g7.swf", fresh);
    select(ui().lsvCollection, 0);
    favourites().lsvCollMenu().actions()[1]->trigger();
    EXPECT_EQ(window->State().CurrentGameId, "7");
    ASSERT_TRUE(WaitFor([&] {
        QFile f(dir.file("swf/g7.swf"));
        return f.open(QIODevice::ReadOnly) && f.readAll() == fresh && flag("SwfIsLoad", 7);
    }));
    // Exactly one request means the file was fetched once.
    EXPECT_EQ(requestsFor("/flashfile/g7.swf"), 1);
}

TEST_F(ListsTest, AddingTheGameBeingPlayedToTheFavourites) {
    QTest::mouseClick(ui().lblAddColl, Qt::LeftButton);  // no game yet: nothing
    // These are still the 2 favourites the catalogue starts with.
    EXPECT_EQ(dm->adoConn.Execute("select count(*) from flash where Collection = true")
                  .Fields(0)
                  .AsInteger(),
              2);
    window->PlayerPage().OpenGame("4");
    QTest::mouseClick(ui().lblAddColl, Qt::LeftButton);
    EXPECT_TRUE(flag("Collection", 4));
    QTest::mouseClick(ui().lblAddColl, Qt::LeftButton);  // already a favourite
    EXPECT_TRUE(flag("Collection", 4));
}

TEST_F(ListsTest, SearchByKeywordAndCategory) {
    TGameListModel& found = window->SearchPage().List();
    // The doubled quote is SQL's escape, so game 8 gets a name with an apostrophe.
    dm->adoConn.Execute("update flash set flashname = 'Tom''s 跑' where id = 8");
    search("游戏1", 0);
    EXPECT_EQ(rows(found), QStringList({"游戏1|跑酷|1"}));
    search("", 2);  // an empty keyword does nothing
    EXPECT_EQ(found.rowCount(), 1);
    search("  ", -1);  // blanks: every game
    // Category index -1 means none is chosen, so the search is not filtered and all 8 games match.
    EXPECT_EQ(found.rowCount(), 8);
    search(" \t ", 2);  // ... of the chosen category
    EXPECT_EQ(rows(found),
              QStringList({"游戏6|Tom's 冒险|6", "游戏7|Tom's 冒险|7", "Tom's 跑|Tom's 冒险|8"}));
    search("Tom's", 0);  // a quote in the keyword; "不限" searches everywhere
    EXPECT_EQ(rows(found), QStringList({"Tom's 跑|Tom's 冒险|8"}));
    search("游戏_", 1);  // "_" stays a wildcard
    // "_" matches any one character, which gives 5 games of category 1.
    EXPECT_EQ(found.rowCount(), 5);
    search("%", -1);
    // "%" matches any text, so all 8 games are found.
    EXPECT_EQ(found.rowCount(), 8);

    window->BringPageToFront(5);
    search("游戏6", 0);
    // On the search page, the single match, game 6, is opened by a double click.
    const QRect row = ui().lsvSearch->visualRect(found.index(0, 0));
    testing_support::DoubleClick(ui().lsvSearch->viewport(), row.center());
    EXPECT_EQ(window->State().CurrentGameId, "6");
}

}  // namespace
