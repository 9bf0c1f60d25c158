// The page tabs and the site's pages: lazy loads on the user's pick, the right-hand page that
// follows the tab, and game links clicked in real pages of the loopback site.
#include <gtest/gtest.h>

#include <QTabBar>
#include <QTest>

#include "app/main_form.h"
#include "app/pages/player_page.h"
#include "data/game_data_module.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/start_window.h"
#include "tests/support/web_helpers.h"
#include "ui_MainForm.h"

namespace {

using testing_support::ClickElement;
using testing_support::WaitFor;

// Fixture that serves a ranking page with five links. Only "game" has the lower-case scheme, the
// "%20" and a known number; each of the others breaks exactly one of these.
class WebPagesTest : public ::testing::Test, protected testing_support::SiteAndCatalogue {
  protected:
    void SetUp() override {
        putOnSite("paihang.htm", R"(<!doctype html><html><head><meta charset="utf-8"></head><body>
<p><a id="game" href="joyparlor:%205">游戏5</a></p>
<p><a id="upper" href="JOYPARLOR:%205">upper</a></p>
<p><a id="bare" href="joyparlor:5">bare</a></p>
<p><a id="letters" href="joyparlor:%205a">letters</a></p>
<p><a id="unknown" href="joyparlor:%20999">unknown</a></p>
</body></html>)");
        writeCatalogue();
        testing_support::StartProgram(dm, window);
        // Waits until the window is shown, so tab rectangles are real and clicks land.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        testing_support::WaitForWorkers();
        window.reset();
    }
    Ui::TfrmMain& ui() { return window->Form(); }
    // Clicks the middle of the tab on the bar, as a user would, rather than setting the index. The
    // assert stops the test if the click missed.
    void pick(int tab) {
        QTabBar* bar = ui().TabPage->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        ASSERT_EQ(ui().TabPage->currentIndex(), tab);
    }
    // Polls until the browser's location is the site root plus path. Returns false if that never
    // happens within WaitFor's limit.
    bool shows(TWebBrowser* browser, const QString& path) {
        return WaitFor([&] { return browser->LocationURL() == site() + path; });
    }

    std::unique_ptr<TMyDM> dm;
    std::unique_ptr<TfrmMain> window;
};

TEST_F(WebPagesTest, TabsLoadTheirPagesOnceAndTheRightPageFollows) {
    ASSERT_TRUE(shows(ui().rightAd, "/gudub.htm"));
    // Nothing asks for the ranking page before its tab is picked.
    EXPECT_EQ(requestsFor("/paihang.htm"), 0);
    pick(3);
    ASSERT_TRUE(shows(ui().IESort, "/paihang.htm"));
    pick(4);
    pick(3);
    // The pause leaves time for any late repeat request before counting.
    QTest::qWait(300);
    EXPECT_EQ(requestsFor("/paihang.htm"), 1) << "loaded once";

    // The game list before any category: the category page without a number, at every pick.
    pick(0);
    ASSERT_TRUE(shows(ui().rightAd, "/joyparlor/joyparlorcount/right_class.asp"));
    pick(5);
    ASSERT_TRUE(shows(ui().rightAd, "/gudub.htm"));
    // The advertisement may already have been requested earlier, so only growth from here is
    // counted.
    const int before = requestsFor("/gudub.htm");
    pick(6);  // already the advertisement: not reloaded
    QTest::qWait(300);
    EXPECT_EQ(requestsFor("/gudub.htm"), before);

    // With a current category, tab 0 adds classid=11 to the right-hand page's address.
    window->State().CurrentClassId = "11";
    pick(0);
    ASSERT_TRUE(shows(ui().rightAd, "/joyparlor/joyparlorcount/right_class.asp?classid=11"));
    pick(1);
    ASSERT_TRUE(shows(ui().IEAd, "/gudua.htm"));
    pick(0);
    // Two requests: one from the pick of tab 0 just above and one from coming back from tab 1.
    // This shows tab 0 reloads the page on each pick.
    ASSERT_TRUE(WaitFor([&] {
        return requestsFor("/joyparlor/joyparlorcount/right_class.asp", "classid=11") == 2;
    }));

    // The description goes with any page but the player's.
    ui().pnlDescription->show();
    ui().lblShowRemark->setText("隐藏游戏说明");
    // Tab 2 hides the panel and puts the label back to its "show" text.
    pick(2);
    EXPECT_TRUE(ui().pnlDescription->isHidden());
    EXPECT_EQ(ui().lblShowRemark->text(), "显示游戏说明");
}

TEST_F(WebPagesTest, HideStripsTwiceBringTheTreeAndThePanelBack) {
    // Loads the named picture through the program's own loader into a throwaway label, so the
    // comparison is against exactly the pixmap the program would use.
    auto picture = [](const char* name) {
        QLabel label;
        TPlayerPage::LoadButtonImage(&label, name);
        return label.pixmap().toImage();
    };
    EXPECT_EQ(ui().btnHideLeft->pixmap().toImage(), picture("left"));
    EXPECT_EQ(ui().btnHideLeft->toolTip(), "左侧隐藏");
    QTest::mouseClick(ui().btnHideLeft, Qt::LeftButton);
    EXPECT_TRUE(ui().treeClass->isHidden());
    EXPECT_EQ(ui().btnHideLeft->pixmap().toImage(), picture("right"));
    QTest::mouseClick(ui().btnHideLeft, Qt::LeftButton);
    EXPECT_FALSE(ui().treeClass->isHidden());
    EXPECT_EQ(ui().btnHideLeft->pixmap().toImage(), picture("left"));

    // The right strip is mirrored: it shows "right" while the panel is shown and "left" once the
    // panel is hidden.
    QTest::mouseClick(ui().btnHideRight, Qt::LeftButton);
    EXPECT_TRUE(ui().pnlRight->isHidden());
    EXPECT_EQ(ui().btnHideRight->pixmap().toImage(), picture("left"));
    QTest::mouseClick(ui().btnHideRight, Qt::LeftButton);
    EXPECT_FALSE(ui().pnlRight->isHidden());
    EXPECT_EQ(ui().btnHideRight->pixmap().toImage(), picture("right"));
    // The strips' pictures sit in the middle of their strips.
    EXPECT_EQ(ui().btnHideLeft->y(), (ui().pnlHideLeft->height() - ui().btnHideLeft->height()) / 2);
}

TEST_F(WebPagesTest, GameLinksOpenGamesAndThePageStays) {
    pick(3);
    ASSERT_TRUE(shows(ui().IESort, "/paihang.htm"));
    // Waits for the page to finish loading, so the links exist when they are clicked.
    ASSERT_TRUE(WaitFor(
        [&] { return testing_support::RunJs(*ui().IESort, "document.readyState") == "complete"; }));

    // Not game links: other letter case, no "%20", not a number, no such game.
    for (const char* id : {"upper", "bare", "letters", "unknown"}) {
        ClickElement(*ui().IESort, id);
        // The pause gives a wrongly accepted link time to act; no game may become current.
        QTest::qWait(400);
        EXPECT_EQ(window->State().CurrentGameId, QString()) << id;
    }
    // Brings the ranking tab back and waits for its page, so the real link is clicked from there
    // whatever the refused links did.
    window->BringPageToFront(3);
    ASSERT_TRUE(shows(ui().IESort, "/paihang.htm"));

    ClickElement(*ui().IESort, "game");
    ASSERT_TRUE(WaitFor([&] { return window->State().CurrentGameId == "5"; }));
    // Opening the game moves to tab 1.
    EXPECT_EQ(ui().TabPage->currentIndex(), 1);
    QTest::qWait(300);
    // The browser is still on the ranking page, so the game link did not navigate it.
    EXPECT_EQ(ui().IESort->LocationURL(), site() + "/paihang.htm") << "the ranking page stays";
}

}  // namespace
