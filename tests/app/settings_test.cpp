// The settings page and the skins with a real catalogue and real widgets: switching, the plain
// look, saving, the skin kept across a restart, and seven readable, distinct looks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "app/main_form.h"
#include "app/pages/settings_page.h"
#include "data/config.h"
#include "data/game_data_module.h"
#include "platform/skins.h"
#include "services/swf_association.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/start_window.h"
#include "ui_MainForm.h"

namespace {

// Fixture for the settings tests: each test writes the catalogue first, then calls start(), which
// fills dm and window through StartProgram.
class SettingsTest : public ::testing::Test, protected testing_support::SiteAndCatalogue {
  protected:
    void start() { testing_support::StartProgram(dm, window); }
    // Workers are waited for before the window is destroyed. The stylesheet is cleared because it
    // belongs to the whole application and would otherwise carry into the next test.
    void TearDown() override {
        testing_support::WaitForWorkers();
        window.reset();
        qApp->setStyleSheet(QString());
    }
    Ui::TfrmMain& ui() { return window->Form(); }
    // In Qt, setCurrentIndex alone never emits activated, because that signal is emitted only for
    // user interaction. Emitting it by hand reaches the same handler that a real pick would reach.
    void pickSkin(int index) {
        // As the user picks it: the box's own activation.
        ui().cboSkin->setCurrentIndex(index);
        Q_EMIT ui().cboSkin->activated(index);
    }
    // Reads the config row again from the catalogue, so the result is what was written to the file
    // and not what the window holds in memory.
    TConfig stored() {
        TConfig c;
        LoadConfigRecord(dm->adoConn, c);
        return c;
    }

    std::unique_ptr<TMyDM> dm;
    std::unique_ptr<TfrmMain> window;
};

TEST_F(SettingsTest, SkinsSwitchAtOnceAndTheChoiceSurvivesARestart) {
    fixtures::ConfigRow config;
    config.skinId = 2;
    writeCatalogue(&config);
    start();
    // The stored skin id 2 gives both list index 2 and skin 2's stylesheet, so ids and list
    // positions match here.
    EXPECT_EQ(ui().cboSkin->currentIndex(), 2);
    EXPECT_EQ(qApp->styleSheet(), TSkinStore::StyleSheet(2));

    pickSkin(5);  // 深蓝, shown at once
    EXPECT_EQ(ui().cboSkin->currentText(), "深蓝");
    EXPECT_EQ(qApp->styleSheet(), TSkinStore::StyleSheet(5));
    window->close();  // not saved, yet stored on closing
    EXPECT_EQ(stored().SkinId, 5);
    // Starts again over the same catalogue file, which has not been rewritten since the close
    // stored 5.
    start();
    EXPECT_EQ(ui().cboSkin->currentIndex(), 5);
    EXPECT_EQ(qApp->styleSheet(), TSkinStore::StyleSheet(5));

    // The plain look greys the list; unticking brings back the last skin.
    QTest::mouseClick(ui().chkNoSkin, Qt::LeftButton);
    // The plain look is an empty application stylesheet.
    EXPECT_EQ(qApp->styleSheet(), QString());
    EXPECT_FALSE(ui().cboSkin->isEnabled());
    // The second click unticks the box. Skin 5 returns without being picked again, so the list
    // keeps its index while it is greyed.
    QTest::mouseClick(ui().chkNoSkin, Qt::LeftButton);
    EXPECT_EQ(qApp->styleSheet(), TSkinStore::StyleSheet(5));
    EXPECT_TRUE(ui().cboSkin->isEnabled());
}

// The catalogue is written with ClientAutoUpdate false. None of the changes below touches it, so
// finding it still false after saving shows it was written back as loaded.
TEST_F(SettingsTest, SavingWritesTheOptionsAndKeepsTheRest) {
    fixtures::ConfigRow config;
    config.clientAutoUpdate = false;
    writeCatalogue(&config);
    start();
    pickSkin(3);
    ui().chkUpdateGame->setChecked(false);
    ui().radUpdateHint->setChecked(true);
    ui().chkFileAssign->setChecked(true);
    QTest::mouseClick(ui().btnSave, Qt::LeftButton);
    // The save button stays usable after a save.
    EXPECT_TRUE(ui().btnSave->isEnabled());
    const TConfig c = stored();
    EXPECT_EQ(c.SkinId, 3);
    EXPECT_FALSE(c.GameAutoUpdate);
    EXPECT_FALSE(c.AutoDownload);
    // Checking the hint radio must store UpdateHint true and AutoDownload false.
    EXPECT_TRUE(c.UpdateHint);
    EXPECT_TRUE(c.SwfAssign);
    EXPECT_FALSE(c.ClientAutoUpdate);
    EXPECT_TRUE(messages.empty()) << "no message confirms the saving";
}

// The paths follow the XDG_CONFIG_HOME and XDG_DATA_HOME conventions. Both files are removed
// first, so the test starts with no association at all.
TEST_F(SettingsTest, SavingAssociatesOrUndoesOnlyWhenTheBoxChanged) {
    const QString mimeApps = qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list";
    const QString entry = qEnvironmentVariable("XDG_DATA_HOME") + "/applications/joyparlor.desktop";
    QFile::remove(mimeApps);
    QFile::remove(entry);
    // The desktop id the user's settings make the opener of Flash movies.
    const auto opener = [&] {
        QFile file(mimeApps);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        const QRegularExpression line(
            "^application/(vnd\\.adobe\\.flash\\.movie|x-shockwave-flash)=(.*)$");
        // Every section header resets this flag, so a Flash line under any section other than
        // [Default Applications] is ignored.
        bool defaults = false;
        for (const QString& text : QString::fromUtf8(file.readAll()).split('\n')) {
            if (text.startsWith('['))
                defaults = text == "[Default Applications]";
            else if (const auto m = line.match(text); defaults && m.hasMatch())
                return m.captured(2);
        }
        return QString();
    };
    // Sets the box, saves as the user would, and checks that the stored row follows the box.
    const auto save = [&](bool assign) {
        ui().chkFileAssign->setChecked(assign);
        QTest::mouseClick(ui().btnSave, Qt::LeftButton);
        EXPECT_EQ(stored().SwfAssign, assign);
    };

    writeCatalogue();
    start();
    save(false);  // unchanged: nothing written
    EXPECT_FALSE(QFile::exists(mimeApps));
    EXPECT_FALSE(QFile::exists(entry));

    save(true);
    // After ticking, the program's own desktop entry is the default opener. Its Exec line runs
    // this very binary with the file as %f.
    EXPECT_EQ(opener(), "joyparlor.desktop");
    QFile desktop(entry);
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    EXPECT_TRUE(desktop.readAll().contains(
        "Exec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\" %f"));

    // Saved again unchanged: another opener chosen meanwhile stays.
    TSysCommon::UnassignSwfFile("other-player.desktop");
    save(true);
    EXPECT_EQ(opener(), "other-player.desktop");

    // Unticking removes the default opener line altogether, so none is found.
    save(false);
    EXPECT_EQ(opener(), QString());
    EXPECT_TRUE(QFile::exists(entry)) << "the desktop entry itself stays";
    EXPECT_TRUE(messages.empty());
}

// Skin id 9 lies past the seven skins. The list shows no selection (-1), skin 0's stylesheet is
// applied, and closing stores 0 in place of 9.
TEST_F(SettingsTest, AStoredSkinOutsideTheListShowsTheFirstWithNothingSelected) {
    fixtures::ConfigRow config;
    config.skinId = 9;
    writeCatalogue(&config);
    start();
    EXPECT_EQ(ui().cboSkin->currentIndex(), -1);
    EXPECT_EQ(qApp->styleSheet(), TSkinStore::StyleSheet(0));
    window->close();
    EXPECT_EQ(stored().SkinId, 0);
}

// Checks the seven names, a contrast of at least 4.5:1 (the WCAG AA level for normal text) for
// four colour pairs, and a distinct window image for each skin. Setting JOYPARLOR_SKIN_SHOTS also
// saves each image as a PNG.
TEST_F(SettingsTest, SevenReadableSkinsThatLookDifferent) {
    writeCatalogue();
    start();
    ASSERT_EQ(TSkinStore::Count(), 7);
    const QStringList names{"默认风格", "天空蓝", "银灰风格", "白色水晶",
                            "淡蓝世界", "深蓝",   "绿色水晶"};
    const QString shots = qEnvironmentVariable("JOYPARLOR_SKIN_SHOTS");
    // The same page stays in front for every grab, so the images differ only by skin.
    window->BringPageToFront(6);
    std::vector<QImage> looks;
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(ui().cboSkin->itemText(i), names[i]);
        const TSkinColors c = TSkinStore::Colors(i);
        for (const auto& [fore, back] :
             {std::pair{c.text, c.window}, std::pair{c.baseText, c.base},
              std::pair{c.accentText, c.accent}, std::pair{c.buttonText, c.button}})
            EXPECT_GE(ContrastRatio(fore, back), 4.5) << names[i].toStdString();
        pickSkin(i);
        // Lets the event loop repaint with the new stylesheet before the grab.
        QTest::qWait(100);
        looks.push_back(window->grab().toImage());
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            looks.back().save(QStringLiteral("%1/skin-%2.png").arg(shots).arg(i));
        }
    }
    // Every pair among the seven images is compared: 7·6/2 = 21 pairs.
    for (int a = 0; a < 7; ++a)
        for (int b = a + 1; b < 7; ++b)
            EXPECT_NE(looks[size_t(a)], looks[size_t(b)]) << a << " and " << b;
    // Ticks the plain look last; its image must differ from every skinned one.
    QTest::mouseClick(ui().chkNoSkin, Qt::LeftButton);
    QTest::qWait(100);
    const QImage plain = window->grab().toImage();
    for (const QImage& look : looks)
        EXPECT_NE(plain, look);
    if (!shots.isEmpty())
        plain.save(shots + "/plain.png");
}

}  // namespace
