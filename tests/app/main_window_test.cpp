// The main window with a real catalogue, real widgets and real web pages from a loopback site:
// start-up, settings, the pending update, the command line, closing, and the category tree.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>

#include "app/main_form.h"
#include "app/pages/category_page.h"
#include "app/startup.h"
#include "app/thumbnail_model.h"
#include "data/config.h"
#include "data/game_data_module.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/start_window.h"
#include "tools/swf/swf_writer.h"
#include "tools/update/update_signing.h"
#include "ui_MainForm.h"

namespace {

using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;
using testing_support::WaitFor;

// Each test writes its catalogue and then calls start(), which fills dm and window. The inherited
// SiteAndCatalogue supplies the site, the program folder and the captured messages. Tests that
// start several times reset window and then dm between starts, so each start begins from a fresh
// pair.
class MainWindowTest : public ::testing::Test, protected testing_support::SiteAndCatalogue {
  protected:
    // Opens the catalogue and runs the start-up sequence of a new main window.
    void start(const QString& commandLine = {}) {
        testing_support::StartProgram(dm, window, commandLine);
    }
    // The site offers a version document and beside it an update file signed with a key pair
    // that the program is told to trust.
    void offerSignedUpdate(const QByteArray& document, const QString& name,
                           const QByteArray& update) {
        // A fresh key pair is made per call. Only the public half goes into JOYPARLOR_UPDATE_KEY,
        // hex-encoded, and TearDown removes it again.
        const update_signing::KeyPair keys = update_signing::MakeKeyPair();
        qputenv("JOYPARLOR_UPDATE_KEY", keys.publicKey.toHex());
        // The tests pass the version document as one bar-separated line: version, file name, and
        // the notes text that the update prompt shows.
        putOnSite("joyparlor/update/update.xml", document);
        putOnSite("joyparlor/update/" + name, update);
        // The signature sits beside the update under the same name plus .sig, signed with the
        // secret half of the key pair just made.
        putOnSite("joyparlor/update/" + name + ".sig",
                  update_signing::Sign(update, keys.secretKey));
    }
    void TearDown() override {
        // Background workers are waited for first, so none of them is still using the trusted key
        // or the site when the fixture goes.
        testing_support::WaitForWorkers();
        qunsetenv("JOYPARLOR_UPDATE_KEY");
    }
    Ui::TfrmMain& ui() { return window->Form(); }

    QTreeWidgetItem* node(const QString& text) {
        // The search covers every level of the tree by exact text. First-level nodes carry their
        // child count in the text, so callers must pass that full text to find them.
        const auto found = ui().treeClass->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // The item is scrolled into view first, because a click only lands on an item that is inside
    // the viewport. The click then goes to the centre of its visual rectangle, once or as a double
    // click.
    void click(QTreeWidgetItem* item, bool twice = false) {
        QTreeWidget* tree = item->treeWidget();
        tree->scrollToItem(item);
        const QPoint at = tree->visualItemRect(item).center();
        if (twice)
            testing_support::DoubleClick(tree->viewport(), at);
        else
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    }
    bool shows(TWebBrowser* browser, const QString& path) {
        // The location is compared with the full URL, the site's base address followed by the
        // given path and query, while WaitFor polls.
        return WaitFor([&] { return browser->LocationURL() == site() + path; });
    }
    // The settings row is read back through the program's own loader, and only the three fields
    // the tests check are copied.
    fixtures::ConfigRow storedConfig() {
        TConfig c;
        LoadConfigRecord(dm->adoConn, c);
        fixtures::ConfigRow r;
        r.skinId = c.SkinId;
        r.swfAssign = c.SwfAssign;
        r.updateIsDownload = c.UpdateIsDownload;
        return r;
    }

    std::unique_ptr<TMyDM> dm;
    std::unique_ptr<TfrmMain> window;
};

TEST_F(MainWindowTest, StartsOnTheRecommendationPageWithTreesCountAndFolders) {
    writeCatalogue();
    // A file already in the swf folder, used to check at the end that start-up keeps what it finds
    // there.
    QDir().mkpath(dir.file("swf"));
    QFile kept(dir.file("swf/kept.swf"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();

    start();
    EXPECT_EQ(window->windowTitle(), "蓝橙小游戏");
    // Tab 2 is the recommendation page that start-up brings to the front.
    EXPECT_EQ(ui().TabPage->currentIndex(), 2);
    EXPECT_EQ(ui().TabPage->tabText(2), "推荐游戏");
    EXPECT_TRUE(shows(ui().IERem, "/tuijie.asp"));
    EXPECT_TRUE(shows(ui().rightAd, "/gudub.htm"));
    // The other two browsers stay empty until something asks for their pages.
    EXPECT_EQ(ui().IEAd->LocationURL(), QString());
    EXPECT_EQ(ui().IESort->LocationURL(), QString());

    // The tree: the root expanded to its first level, each first-level node collapsed.
    for (QTreeWidget* tree : {ui().treeClass, ui().collClassTree}) {
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* root = tree->topLevelItem(0);
        EXPECT_EQ(root->text(0), "咕嘟小游戏分类");
        EXPECT_TRUE(root->isExpanded());
        QStringList firstLevel;
        for (int i = 0; i < root->childCount(); ++i) {
            firstLevel << root->child(i)->text(0);
            EXPECT_FALSE(root->child(i)->isExpanded());
        }
        // Each first-level text carries the count of its sub-categories, including 0 for 搞笑游戏,
        // which has none.
        EXPECT_EQ(firstLevel,
                  QStringList({"动作游戏(2个小类)", "搞笑游戏(0个小类)", "益智游戏(1个小类)"}));
        // The single quote in the category name reaches the node text unchanged.
        EXPECT_EQ(root->child(0)->child(1)->text(0), "Tom's 冒险");
        // No node is current, so start-up chooses no category.
        EXPECT_EQ(tree->currentItem(), nullptr);
    }
    QStringList classes;
    for (int i = 0; i < ui().cboClassName->count(); ++i)
        classes << ui().cboClassName->itemText(i);
    // The combo starts with 不限 and then lists the three sub-categories 11, 12 and 31. First-level
    // categories are left out, and no entry is selected.
    EXPECT_EQ(classes, QStringList({"不限", "跑酷", "Tom's 冒险", "拼图"}));
    EXPECT_EQ(ui().cboClassName->currentIndex(), -1);

    // The count 2 comes from games 2 and 7, the favourites written by writeCatalogue.
    EXPECT_EQ(ui().lblCollection->text(), "收藏夹共有2个游戏");
    EXPECT_TRUE(window->State().ShowingFavourites);
    // Hidden until something needs them: the paging labels, the download progress, the
    // control bar and the game description.
    for (QWidget* hidden : std::initializer_list<QWidget*>{ui().pnlPage, ui().pnlProg,
                                                           ui().pnlControl, ui().pnlDescription})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    EXPECT_EQ(window->StatusPanel(0)->text(), "蓝橙小游戏");
    EXPECT_EQ(window->windowIcon().pixmap(128).size(), QSize(128, 128));
    // There are seven skins in the combo, and index 5 is the one checked by name.
    EXPECT_EQ(ui().cboSkin->count(), 7);
    EXPECT_EQ(ui().cboSkin->itemText(5), "深蓝");
    EXPECT_TRUE(QFileInfo(dir.file("flashpic")).isDir());
    // The install report, once, with this machine's processor and system texts.
    ASSERT_TRUE(WaitFor([&] { return requestsFor("/joyparlor/joyparlorcount/count.asp") == 1; }));
    for (const demosite::RequestRecord& r : server().requests())
        if (r.path == "/joyparlor/joyparlorcount/count.asp") {
            // The cpu value must be 32 characters long. The os value only has to be non-empty,
            // since it depends on the machine.
            EXPECT_EQ(r.param("cpu").size(), 32u);
            EXPECT_FALSE(r.param("os").empty());
            EXPECT_EQ(r.param("vs"), "1.0RC");
        }
    EXPECT_TRUE(QFile::exists(dir.file("swf/kept.swf")));
    // A plain start with a settings row and nothing pending shows no message box.
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindowTest, SettingsPageShowsTheStoredOptions) {
    struct Case {
        bool autoDownload, updateHint, swfAssign;
        bool radAuto, radHint;
    };
    // Each case gives the three stored options and the expected radio states. radAutoUpdate is on
    // only when autoDownload is set and updateHint is not, and radUpdateHint follows updateHint
    // alone. For example, {true, true} gives radAuto false and radHint true.
    const Case cases[] = {{true, true, false, false, true},
                          {false, false, true, false, false},
                          {true, false, false, true, false},
                          {false, true, true, false, true}};
    for (const Case& c : cases) {
        fixtures::ConfigRow config;
        config.skinId = 3;
        config.gameAutoUpdate = false;
        config.autoDownload = c.autoDownload;
        config.updateHint = c.updateHint;
        config.swfAssign = c.swfAssign;
        writeCatalogue(&config);
        start();
        EXPECT_FALSE(ui().chkUpdateGame->isChecked());
        EXPECT_EQ(ui().radAutoUpdate->isChecked(), c.radAuto);
        EXPECT_EQ(ui().radUpdateHint->isChecked(), c.radHint);
        EXPECT_EQ(ui().chkFileAssign->isChecked(), c.swfAssign);
        EXPECT_EQ(ui().cboSkin->currentIndex(), 3);
        // CheckBox1 stays checked and disabled whatever the stored settings say.
        EXPECT_TRUE(ui().CheckBox1->isChecked());
        EXPECT_FALSE(ui().CheckBox1->isEnabled());
        // Window and then dm are reset, so the next round starts with nothing left from this one.
        window.reset();
        dm.reset();
    }

    // Without a settings row the page keeps its initial states.
    writeCatalogue(nullptr);
    start();
    EXPECT_TRUE(ui().chkUpdateGame->isChecked());
    EXPECT_TRUE(ui().radAutoUpdate->isChecked());
    EXPECT_FALSE(ui().radUpdateHint->isChecked());
    EXPECT_FALSE(ui().chkFileAssign->isChecked());
    EXPECT_EQ(ui().cboSkin->currentIndex(), 0);
}

TEST_F(MainWindowTest, DownloadedUpdateIsOfferedAndYesStartsTheUpdaterAndQuits) {
    fixtures::ConfigRow config;
    config.updateIsDownload = true;
    writeCatalogue(&config);
    // A stand-in updater in the program folder that leaves a mark.
    const QString mark = dir.file("updater-ran");
    // A shell script named runupdate.exe in the program folder creates the mark file, so the test
    // can see whether the program ran it.
    QFile updater(dir.file("runupdate.exe"));
    ASSERT_TRUE(updater.open(QIODevice::WriteOnly));
    updater.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(mark).toUtf8());
    updater.close();
    // Owner execute permission is needed for the script to run at all.
    updater.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The first start declines the offer.
    answer = MsgResult::No;
    start();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "系统已经下载了一个可用的更新，是否立即安装？");
    EXPECT_EQ(messages[0].caption, "咕嘟小游戏更新提示");
    EXPECT_EQ(messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(ui().lblCollection->text(), "收藏夹共有2个游戏");  // start-up went on
    // A declined offer is given time to start the updater, which it must not do.
    QTest::qWait(300);
    EXPECT_FALSE(QFile::exists(mark));
    window.reset();
    dm.reset();

    answer = MsgResult::Yes;
    messages.clear();
    start();
    ASSERT_EQ(messages.size(), 1u);
    // The seventh skin shows that start-up went on past the accepted offer.
    EXPECT_EQ(ui().cboSkin->count(), 7);  // the remaining steps still ran
    // The updater runs asynchronously, so the test polls for the mark.
    EXPECT_TRUE(WaitFor([&] { return QFile::exists(mark); }));
    // The message loop ends as soon as it starts.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(2); });
    EXPECT_EQ(QApplication::exec(), 0);
    window.reset();
    dm.reset();

    // An update already installed is not offered.
    config.updateIsSetup = true;
    // updateIsSetup together with updateIsDownload means the download was already installed, so it
    // must not be offered again.
    writeCatalogue(&config);
    messages.clear();
    start();
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindowTest, UpdateDownloadedAtOneStartIsOfferedAtTheNext) {
    // The site offers version 1.1 with a signed update file; downloads happen without asking.
    const QByteArray update = "#!/bin/sh\necho new version\n";
    // The file name in the document matches the file put on the site, so both the download and its
    // signature check find it.
    offerSignedUpdate("1.1|joyparlor-1.1.run|faster", "joyparlor-1.1.run", update);
    fixtures::ConfigRow config;
    config.updateHint = false;
    writeCatalogue(&config);

    start();
    // The download runs in the background and marks itself in the settings row, which the test
    // polls through storedConfig.
    ASSERT_TRUE(WaitFor([&] { return storedConfig().updateIsDownload; }));
    QFile stored(dir.file("joyparlor-1.1.run"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // The downloaded update lands in the program folder with exactly the bytes the site served.
    EXPECT_EQ(stored.readAll(), update);
    EXPECT_TRUE(messages.empty()) << "the download tells nobody";
    // Workers must end before the window goes, so the second start sees a finished download and
    // not a running one.
    testing_support::WaitForWorkers();
    window.reset();
    dm.reset();

    answer = MsgResult::No;
    start();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "系统已经下载了一个可用的更新，是否立即安装？");
    // This start reports itself but looks for no new version.
    ASSERT_TRUE(WaitFor([&] { return requestsFor("/joyparlor/joyparlorcount/count.asp") == 2; }));
    testing_support::WaitForWorkers();
    // The version document and the update file were each fetched once, both by the first start.
    // The start with a pending download did not check again.
    EXPECT_EQ(requestsFor("/joyparlor/update/update.xml"), 1);
    EXPECT_EQ(requestsFor("/joyparlor/update/joyparlor-1.1.run"), 1);
}

TEST_F(MainWindowTest, UpdatePromptRunsOnTheWindowAndYesDownloads) {
    offerSignedUpdate("1.1|u.run|x", "u.run", "update");
    fixtures::ConfigRow config;
    config.updateHint = true;
    writeCatalogue(&config);
    // Yes answers the version prompt, and that starts the download.
    answer = MsgResult::Yes;
    start();
    ASSERT_TRUE(WaitFor([&] { return storedConfig().updateIsDownload; }));
    ASSERT_EQ(messages.size(), 1u);
    // The prompt shows the version and then the notes field, each followed by a CRLF line break.
    EXPECT_EQ(messages[0].text, "当前最新版本为: 1.1\r\nx\r\n点击是将立即下载更新");
    EXPECT_EQ(messages[0].caption, "咕嘟小游戏更新提示");
    EXPECT_EQ(messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(messages[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(QFile::exists(dir.file("u.run")));
}

TEST_F(MainWindowTest, GameFileOnTheCommandLinePlaysAtOnce) {
    writeCatalogue();
    const QString movie = dir.file("my game.swf");
    // A real movie file whose name contains a space, passed to the program as a single argument.
    swf::writeMovieFile(movie.toStdString(), swf::Movie());

    struct Case {
        QString argument;
        bool plays;
    };
    // "Setup" makes the program the opener of .swf files; the settings keep what they say.
    const QString entry = qEnvironmentVariable("XDG_DATA_HOME") + "/applications/joyparlor.desktop";
    QFile::remove(entry);
    // The file plays. Lowercase setup also plays, because it is handed to the player as a file
    // name. Only the exact word Setup registers the opener and leaves the start page in front.
    for (const Case& c : {Case{movie, true}, Case{"setup", true}, Case{"Setup", false}}) {
        start(c.argument);
        // Registering happens only for Setup, and even then neither the checkbox nor the stored
        // swfAssign is turned on.
        EXPECT_EQ(QFile::exists(entry), c.argument == "Setup") << c.argument.toStdString();
        EXPECT_FALSE(ui().chkFileAssign->isChecked());
        EXPECT_FALSE(storedConfig().swfAssign);
        if (c.plays) {
            EXPECT_EQ(ui().TabPage->currentIndex(), 1) << c.argument.toStdString();
            EXPECT_TRUE(ui().pnlAd->isHidden());
            EXPECT_FALSE(ui().pnlControl->isHidden());
            EXPECT_TRUE(ui().lblAddColl->isHidden());
            EXPECT_TRUE(ui().lblShowRemark->isHidden());
            EXPECT_TRUE(window->State().IsPlaying);
            EXPECT_EQ(ui().flash->Movie(), c.argument);
        } else {
            EXPECT_EQ(ui().TabPage->currentIndex(), 2);
            EXPECT_FALSE(ui().pnlAd->isHidden());
            EXPECT_TRUE(ui().pnlControl->isHidden());
            EXPECT_FALSE(window->State().IsPlaying);
            EXPECT_EQ(ui().flash->Movie(), QString());
        }
        // Playing from the command line belongs to no catalogue game, so no id and no name are
        // set.
        EXPECT_EQ(window->State().CurrentGameId, QString());
        EXPECT_EQ(ui().lblFlashName->text(), QString());
        window.reset();
        dm.reset();
    }

    // A file is taken only when exactly one argument follows the program name. A path split into
    // two arguments gives nothing.
    EXPECT_EQ(CommandLineFileFrom({"joyparlor"}), QString());
    EXPECT_EQ(CommandLineFileFrom({"joyparlor", "/games/a b.swf"}), "/games/a b.swf");
    EXPECT_EQ(CommandLineFileFrom({"joyparlor", "/games/a", "b.swf"}), QString());
}

TEST_F(MainWindowTest, ClosingStoresTheSkinButNotUnsavedOptions) {
    fixtures::ConfigRow config;
    config.skinId = 1;
    writeCatalogue(&config);
    start();
    // Index 5 differs from the stored skin 1, so a changed value is visible after closing.
    ui().cboSkin->setCurrentIndex(5);
    ui().chkFileAssign->setChecked(true);  // changed, never saved
    // The skin is stored during close itself, because the check follows at once without waiting.
    // The checkbox change is dropped.
    window->close();
    EXPECT_EQ(storedConfig().skinId, 5);
    EXPECT_FALSE(storedConfig().swfAssign);
}

TEST_F(MainWindowTest, MissingOrForeignCatalogueIsExplainedAndStopsTheProgram) {
    // No catalogue has been written in this test, so opening finds no file.
    TMyDM missing;
    EXPECT_FALSE(OpenCatalogue(missing));
    ASSERT_EQ(messages.size(), 1u);
    // The warning text is the catalogue's path itself.
    EXPECT_EQ(messages[0].text, dir.catalogue());
    EXPECT_EQ(messages[0].caption, "提示");
    EXPECT_EQ(messages[0].icon, MsgIcon::Warning);

    QFile access(dir.catalogue());
    ASSERT_TRUE(access.open(QIODevice::WriteOnly));
    // A 220-byte file that starts with another database format's header. The second message must
    // name Microsoft Access and include the path.
    access.write(QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(200, '\0'));
    access.close();
    TMyDM foreign;
    EXPECT_FALSE(OpenCatalogue(foreign));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].text.contains("Microsoft Access")) << messages[1].text.toStdString();
    EXPECT_TRUE(messages[1].text.contains(dir.catalogue()));
    EXPECT_EQ(messages[1].caption, "提示");
}

TEST_F(MainWindowTest, StartUpErrorIsReportedAndTheWindowKeepsWhatWasBuilt) {
    // A class table without its name column: building the tree fails half-way.
    {
        fixtures::CatalogueBuilder b(dir.catalogue().toStdString());
        // The class table is replaced by one without its name column, keeping one row, and a
        // default settings row is added. Building the tree then fails while reading names.
        b.exec(
            "drop table class; create table class (id integer primary key, classid text);"
            "insert into class values (1, '0'); insert into config default values;");
    }
    start();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, MsgIcon::Critical);
    // The critical message names the missing column.
    EXPECT_TRUE(messages[0].text.contains("name")) << messages[0].text.toStdString();
    EXPECT_EQ(ui().TabPage->currentIndex(), 2);
    EXPECT_TRUE(shows(ui().IERem, "/tuijie.asp"));
    // The recommendation page was set before the tree failed, but the favourites count that comes
    // later stays empty.
    EXPECT_EQ(ui().lblCollection->text(), QString());  // the steps after the error did not run
}

class CategoryTreeTest : public MainWindowTest {
  protected:
    // Each tree test starts with the default catalogue and waits until the right-hand page has
    // loaded, so later reloads of it can be told apart.
    void SetUp() override {
        writeCatalogue();
        start();
        ASSERT_TRUE(shows(ui().rightAd, "/gudub.htm"));
    }
};

TEST_F(CategoryTreeTest, ClickingSubCategoriesChoosesThem) {
    click(node("跑酷"));
    EXPECT_EQ(window->State().CurrentClassName, "跑酷");
    // The id comes from the catalogue row of the clicked leaf. The page counter restarts at 1, and
    // the game-list tab (0) comes to the front.
    EXPECT_EQ(window->State().CurrentClassId, "11");
    EXPECT_EQ(window->State().CurrentPage, 1);
    EXPECT_EQ(ui().lblLocal->text(), "当前分类：动作游戏 >> 跑酷");
    EXPECT_EQ(ui().TabPage->currentIndex(), 0);
    // The right-hand page is reloaded with the chosen id as its classid query.
    EXPECT_TRUE(shows(ui().rightAd, "/joyparlor/joyparlorcount/right_class.asp?classid=11"));

    // A single quote in the name.
    click(node("Tom's 冒险"));
    // Id 12 shows that the name with its quote was looked up in the right row.
    EXPECT_EQ(window->State().CurrentClassName, "Tom's 冒险");
    EXPECT_EQ(window->State().CurrentClassId, "12");
    EXPECT_EQ(ui().lblLocal->text(), "当前分类：动作游戏 >> Tom's 冒险");
    EXPECT_TRUE(shows(ui().rightAd, "/joyparlor/joyparlorcount/right_class.asp?classid=12"));

    // The current category again: the label is set again, nothing is reloaded.
    const int before = requestsFor("/joyparlor/joyparlorcount/right_class.asp");
    ui().lblLocal->clear();
    click(node("Tom's 冒险"));
    EXPECT_EQ(ui().lblLocal->text(), "当前分类：动作游戏 >> Tom's 冒险");
    // A short wait gives any reload the time to reach the site before counting again.
    QTest::qWait(300);
    EXPECT_EQ(requestsFor("/joyparlor/joyparlorcount/right_class.asp"), before);
}

TEST_F(CategoryTreeTest, OnlyLeavesAreCategories) {
    // The root and a first-level node with children choose nothing.
    click(ui().treeClass->topLevelItem(0));
    click(node("动作游戏(2个小类)"));
    // Nodes with children leave the choice empty, keep the start tab in front and keep the hint
    // text.
    EXPECT_EQ(window->State().CurrentClassName, QString());
    EXPECT_EQ(ui().TabPage->currentIndex(), 2);
    EXPECT_EQ(ui().lblLocal->text(), "请在左侧选择一个分类进行查看");

    // A first-level leaf is chosen by its full text; the right-hand page stays.
    click(node("拼图"));
    ASSERT_TRUE(shows(ui().rightAd, "/joyparlor/joyparlorcount/right_class.asp?classid=31"));
    // 搞笑游戏 has no children, so it counts as a leaf. Its full text, count included, becomes the
    // name, the id stays 31 from the last choice, and the right-hand page is not reloaded.
    click(node("搞笑游戏(0个小类)"));
    EXPECT_EQ(window->State().CurrentClassName, "搞笑游戏(0个小类)");
    EXPECT_EQ(window->State().CurrentClassId, "31");
    EXPECT_EQ(ui().lblLocal->text(), "当前分类：咕嘟小游戏分类 >> 搞笑游戏(0个小类)");
    QTest::qWait(300);
    EXPECT_EQ(ui().rightAd->LocationURL(),
              site() + "/joyparlor/joyparlorcount/right_class.asp?classid=31");
    // No game has that full text as its category, so the list stays empty.
    EXPECT_EQ(window->CategoryPage().Thumbnails().rowCount(), 0);

    // Keyboard moves choose nothing in this tree.
    ui().treeClass->setFocus();
    ui().treeClass->setCurrentItem(node("跑酷"));
    // Only mouse clicks choose in this tree. Moving the current item with the keyboard leaves the
    // earlier choice in place.
    QTest::keyClick(ui().treeClass, Qt::Key_Down);
    EXPECT_EQ(window->State().CurrentClassName, "搞笑游戏(0个小类)");
}

TEST_F(CategoryTreeTest, DoubleClickOnTheCurrentCategoryBringsTheGameListBack) {
    click(node("跑酷"));
    // Another tab is brought to the front. A double click on the current leaf brings tab 0 back
    // even though the choice itself does not change.
    window->BringPageToFront(4);
    click(node("跑酷"), true);
    EXPECT_EQ(ui().TabPage->currentIndex(), 0);
    EXPECT_EQ(window->State().CurrentClassName, "跑酷");

    // A double click on another category chooses it.
    window->BringPageToFront(5);
    // Another double click chooses the new leaf and brings tab 0 forward from tab 5.
    click(node("拼图"), true);
    EXPECT_EQ(window->State().CurrentClassName, "拼图");
    EXPECT_EQ(ui().TabPage->currentIndex(), 0);
}

TEST_F(CategoryTreeTest, NodeCategoryNameCutsAtTheFirstBracket) {
    // The name keeps the text before the first '('. It is the whole text when there is none, and
    // empty when the text starts with one.
    EXPECT_EQ(TCategoryPage::NodeCategoryName("动作游戏(2个小类)"), "动作游戏");
    EXPECT_EQ(TCategoryPage::NodeCategoryName("a(b)(c)"), "a");
    EXPECT_EQ(TCategoryPage::NodeCategoryName("跑酷"), "跑酷");
    EXPECT_EQ(TCategoryPage::NodeCategoryName("(x)"), "");
}

TEST_F(CategoryTreeTest, DoubleClickOnAThumbnailOpensItsGame) {
    QStringList opened;
    // OpenGame is replaced by a recorder, so the test sees which ids the list asks to open without
    // starting any game.
    window->CategoryPage().OpenGame = [&](const QString& id) { opened << id; };
    TThumbnailModel& model = window->CategoryPage().Thumbnails();
    // Items go straight into the model, and row 1 holds id 8.
    model.AddItem("5", "游戏5");
    model.AddItem("8", "游戏8");
    QListView* list = ui().lsvPics;
    window->BringPageToFront(0);
    // A short wait lets the list lay out, so visualRect returns real positions.
    QTest::qWait(50);

    testing_support::DoubleClick(list->viewport(), list->visualRect(model.index(1)).center());
    EXPECT_EQ(opened, QStringList({"8"}));

    // On an empty part of the list, nothing is selected and nothing opens.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(list->viewport()->width() - 5, list->viewport()->height() - 5));
    // With only two entries, the bottom-right corner holds no item. The selection is also cleared,
    // so no earlier selection can be opened by the double click.
    list->clearSelection();
    testing_support::DoubleClick(
        list->viewport(), QPoint(list->viewport()->width() - 5, list->viewport()->height() - 5));
    EXPECT_EQ(opened, QStringList({"8"}));
}

TEST_F(CategoryTreeTest, FavouritesTreeNarrowsTheListOncePerNewLeaf) {
    std::vector<bool> fills;
    // FillCollectionList is replaced by a recorder of the argument it is called with.
    window->CategoryPage().FillCollectionList = [&](bool byClass) { fills.push_back(byClass); };
    QTreeWidget* tree = ui().collClassTree;
    window->BringPageToFront(4);
    // Both leaves exist in the favourites tree, so first() always has an item.
    const auto leaf = tree->findItems("跑酷", Qt::MatchExactly | Qt::MatchRecursive).first();
    const auto other = tree->findItems("拼图", Qt::MatchExactly | Qt::MatchRecursive).first();

    tree->setCurrentItem(leaf);
    EXPECT_EQ(window->State().CurrentCollClass, "跑酷");
    tree->setCurrentItem(tree->topLevelItem(0));  // has children: nothing
    tree->setCurrentItem(leaf);                   // already the current one: no refill
    tree->setCurrentItem(other);
    // Only the two changes to a new leaf refilled the list, each time narrowed by class (true).
    EXPECT_EQ(fills, std::vector<bool>({true, true}));
    EXPECT_EQ(window->State().CurrentCollClass, "拼图");
}

}  // namespace
