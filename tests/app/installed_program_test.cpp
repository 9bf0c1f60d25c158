// The installed program folder is complete and portable: installed, moved elsewhere and given a
// catalogue, the program starts from there and loads the site's first pages.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "tests/app/main_window_fixture.h"

namespace {

using testing_support::WaitFor;

class InstalledProgramTest : public ::testing::Test, protected testing_support::SiteAndCatalogue {};

TEST_F(InstalledProgramTest, MovedFolderRunsWithItsCatalogue) {
    QTemporaryDir scratch;
    const QString installed = scratch.path() + "/installed";
    QProcess install;
    install.start(JOYPARLOR_CMAKE_COMMAND,
                  {"--install", JOYPARLOR_BUILD_DIR, "--prefix", installed});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    // Moved after installing: nothing may point back to where it was made.
    const QString moved = scratch.path() + "/elsewhere/游戏盒";
    ASSERT_TRUE(QDir().mkpath(scratch.path() + "/elsewhere"));
    ASSERT_TRUE(QDir().rename(installed, moved));
    for (const char* part : {"joyparlor", "brimlow.swf", "ruffle/ruffle.js", "ruffle/player.html"})
        EXPECT_TRUE(QFile::exists(moved + "/" + part)) << part;

    writeCatalogue();
    ASSERT_TRUE(QFile::copy(dir.catalogue(), moved + "/flash.mdb"));

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("JOYPARLOR_SITE", site());
    env.insert("HOME", scratch.path());  // its web profile lands in the scratch folder
    env.insert("XDG_DATA_HOME", scratch.path() + "/data");
    env.insert("XDG_CACHE_HOME", scratch.path() + "/cache");
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(scratch.path());
    program.start(moved + "/joyparlor", {});
    ASSERT_TRUE(program.waitForStarted());
    EXPECT_TRUE(WaitFor(
        [&] { return requestsFor("/tuijie.asp") > 0 && requestsFor("/gudub.htm") > 0; }, 60000))
        << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);
    EXPECT_TRUE(QFileInfo(moved + "/flashpic").isDir());
    EXPECT_TRUE(QFileInfo(moved + "/swf").isDir());
    program.terminate();
    if (!program.waitForFinished(15000))
        program.kill();
}

}  // namespace
