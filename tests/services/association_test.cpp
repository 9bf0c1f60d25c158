// The .swf association: which type a glob belongs to, and what the program writes into (and
// takes back from) the user's freedesktop folders, checked with GLib's own gio where it counts.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <string>
#include <vector>

#include "services/swf_association.h"
#include "tests/support/temp_app_dir.h"

namespace {

using testing_support::WaitFor;

// kFlash is the type the program registers when *.swf has none. kAlias is the other name for which
// an existing system glob is accepted as Flash, as SystemFlashTypeIsAssociatedUnderItsOwnName
// shows.
const QString kFlash = QStringLiteral("application/vnd.adobe.flash.movie");
const QString kAlias = QStringLiteral("application/x-shockwave-flash");

// These overloads turn bytes and text into std::string, so EXPECT_EQ prints readable values on
// failure and maps can compare file contents.
std::string str(const QByteArray& bytes) {
    return bytes.toStdString();
}
std::string str(const QString& text) {
    return text.toStdString();
}

// Every test has user folders and a system data folder of its own in XDG_DATA_HOME,
// XDG_CONFIG_HOME and XDG_DATA_DIRS; what was there before comes back after.
class SwfAssociationTest : public ::testing::Test {
  protected:
    // SetUp points the three XDG variables at subfolders of a fresh temporary root. GLib and the
    // code under test then read and write only there, and gio children inherit them.
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        dataHome = root.filePath(QStringLiteral("data"));
        configHome = root.filePath(QStringLiteral("config"));
        systemData = root.filePath(QStringLiteral("system"));
        const std::pair<const char*, QString> folders[] = {{"XDG_DATA_HOME", dataHome},
                                                           {"XDG_CONFIG_HOME", configHome},
                                                           {"XDG_DATA_DIRS", systemData}};
        for (const auto& [name, dir] : folders) {
            // Both whether the variable was set and its value are kept, because restoring an unset
            // variable as an empty one would change how XDG lookups fall back.
            saved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
            qputenv(name, dir.toUtf8());
        }
        // clearUserFolders also creates the three folders, so every test starts with them present
        // and empty.
        clearUserFolders();
    }
    // Previously unset variables are removed rather than set to empty. The folders themselves go
    // away with the QTemporaryDir root.
    void TearDown() override {
        for (const auto& variable : saved) {
            if (variable.set)
                qputenv(variable.name, variable.value);
            else
                qunsetenv(variable.name);
        }
    }

    QString data(const QString& name) const { return dataHome + QLatin1Char('/') + name; }
    // This is the desktop entry AssignSwfFile writes under the user's applications folder; later
    // checks read its Exec line or test that it exists.
    QString entry() const { return data(QStringLiteral("applications/joyparlor.desktop")); }
    QString mimeApps() const { return configHome + QStringLiteral("/mimeapps.list"); }
    // These are the globs2 files that GlobMimeType reads, one in the system data folder and one in
    // the user data folder.
    QString systemGlobs() const { return systemData + QStringLiteral("/mime/globs2"); }
    QString userGlobs() const { return data(QStringLiteral("mime/globs2")); }

    // Each folder is removed and then recreated, so cases within one test do not see files left by
    // earlier cases. An ASSERT failing here ends only this helper, not the calling test.
    void clearUserFolders() {
        for (const QString& dir : {dataHome, configHome, systemData}) {
            QDir(dir).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(dir));
        }
    }

    // Parent folders are made first. Opening WriteOnly truncates any earlier content.
    static void write(const QString& path, const QByteArray& bytes) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }
    // Writes the file, or removes it for a null text.
    static void writeOrRemove(const QString& path, const char* bytes) {
        // A null pointer removes the file, while an empty string writes an empty one, so cases can
        // express "no file" and "empty file" separately.
        if (bytes)
            write(path, bytes);
        else
            QFile::remove(path);
    }
    static QByteArray read(const QString& path) {
        QFile file(path);
        // A missing file reads as an empty array, so callers that must tell absence from emptiness
        // check existence separately.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Every folder and file in the user's folders, the files with their bytes.
    std::map<std::string, std::string> userFiles() const {
        // Keys are full paths, and folders appear with empty contents. Any created folder or
        // changed byte therefore makes two snapshots unequal. Hidden entries are included; the
        // system folder is not.
        std::map<std::string, std::string> files;
        for (const QString& dir : {dataHome, configHome}) {
            QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                files[str(path)] = str(read(path));
            }
        }
        return files;
    }

    // A program in the folder (made under the test's root): a script that writes the path it
    // was started by and its arguments, a line each, into launchedFile().
    QString program(const QString& folder) {
        // The script lives in a folder named by the caller, so the folder name exercises how the
        // Exec line quotes the path.
        const QString path = root.filePath(folder) + QStringLiteral("/run");
        const QString out = launchedFile();
        // The script writes to a .new file and then renames it, so launched() never sees a
        // half-written file once the final name exists. $0 is the path the script was started by.
        write(path, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '%1.new' && "
                                   "mv '%1.new' '%1'\n")
                        .arg(out)
                        .toUtf8());
        // The owner execute bit is needed for GLib to start the script directly.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        return path;
    }
    QString launchedFile() const { return root.filePath(QStringLiteral("launched")); }
    // What the program was started with, once it has been.
    std::vector<std::string> launched() const {
        // The program is started by a separate gio process, so the file may appear after gio
        // returns; this waits for it. Empty lines are skipped, so the trailing newline adds no
        // element.
        EXPECT_TRUE(WaitFor([this] { return QFileInfo::exists(launchedFile()); }));
        std::vector<std::string> lines;
        for (const QString& line :
             QString::fromUtf8(read(launchedFile())).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            lines.push_back(str(line));
        return lines;
    }

    // Runs GLib's gio in the test's folders and returns what it printed.
    static QString gio(const QStringList& arguments) {
        QProcess process;
        // The child takes the current environment, including the XDG variables SetUp set. LC_ALL
        // forces untranslated output, so gioDefault can match its English prefixes.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("gio"), arguments);
        // These are EXPECTs rather than ASSERTs, so a missing gio fails the test but still returns
        // its (empty) output.
        EXPECT_TRUE(process.waitForStarted()) << "gio is missing (package libglib2.0-bin)";
        EXPECT_TRUE(process.waitForFinished());
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    // The line of `gio mime TYPE` that names the default application.
    static QString gioDefault(const QString& type) {
        // The function returns whichever line states the default, found or not; it returns an
        // empty string if gio printed neither form.
        const QStringList lines = gio({QStringLiteral("mime"), type}).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            if (line.startsWith(QStringLiteral("Default application")) ||
                line.startsWith(QStringLiteral("No default application")))
                return line;
        }
        return {};
    }

    QTemporaryDir root;
    QString dataHome, configHome, systemData;

  private:
    struct Saved {
        const char* name;
        bool set;
        QByteArray value;
    };
    // Entries are in the order SetUp saved them, one per variable.
    std::vector<Saved> saved;
};

TEST_F(SwfAssociationTest, GlobTypeFollowsFoldersAndWeights) {
    const struct {
        const char* user;
        const char* system;
        const char* type;
    } cases[] = {
        {nullptr, nullptr, ""},
        {nullptr, "# a comment\n50:text/plain:*.txt\n", ""},
        {nullptr, "50:application/x-shockwave-flash:*.swf\n", "application/x-shockwave-flash"},
        {nullptr, "50:a/low:*.swf\n80:a/high:*.swf\n", "a/high"},
        {nullptr, "80:a/first:*.swf\n80:a/second:*.swf\n", "a/first"},
        {"40:a/user:*.swf\n", "90:a/system:*.swf\n", "a/user"},
        {"50:text/plain:*.txt\n", "50:a/system:*.swf\n", "a/system"},
        {nullptr, "50:a/any-case:*.SWF\n", "a/any-case"},
        {nullptr, "50:a/exact-case:*.SWF:cs\n", ""},
        {"0:a/system:__NOGLOBS__\n", "50:a/system:*.swf\n", ""},
    };
    // Both files are rewritten or removed in every case, so nothing carries over from the case
    // before.
    for (const auto& c : cases) {
        writeOrRemove(userGlobs(), c.user);
        writeOrRemove(systemGlobs(), c.system);
        // Folders are passed user first, then system, which is the order the precedence cases rely
        // on.
        EXPECT_EQ(GlobMimeType(QStringLiteral("*.swf"), {dataHome, systemData}).toStdString(),
                  c.type)
            << (c.user ? c.user : "-") << " | " << (c.system ? c.system : "-");
    }
}

// With no glob for *.swf anywhere, AssignSwfFile installs a MIME package, rebuilds the user
// database, installs an icon and the desktop entry, and makes the entry the default.
TEST_F(SwfAssociationTest, UnknownSwfGetsTheTypeTheIconAndTheDefault) {
    const QString run = program(QStringLiteral("bin"));
    ASSERT_TRUE(TSysCommon::AssignSwfFile(run));

    const QByteArray package = read(data(QStringLiteral("mime/packages/joyparlor-swf.xml")));
    EXPECT_TRUE(package.contains("<mime-type type=\"application/vnd.adobe.flash.movie\">"));
    EXPECT_TRUE(package.contains("<glob pattern=\"*.swf\"/>"));
    // update-mime-database built the user's database from the package.
    EXPECT_EQ(str(GlobMimeType(QStringLiteral("*.swf"), {dataHome})), str(kFlash));

    EXPECT_EQ(QImage(data(QStringLiteral("icons/hicolor/128x128/apps/joyparlor.png"))).size(),
              QSize(128, 128));
    // The program path is quoted in Exec, and %f passes the one opened file.
    EXPECT_EQ(str(read(entry())), QStringLiteral("[Desktop Entry]\n"
                                                 "Type=Application\n"
                                                 "Name=咕嘟小游戏\n"
                                                 "Comment=玩 Flash 小游戏\n"
                                                 "Exec=\"%1\" %f\n"
                                                 "Icon=joyparlor\n"
                                                 "Terminal=false\n"
                                                 "Categories=Game;\n")
                                      .arg(run)
                                      .toStdString());
    // The type is both the default and first in the added associations.
    EXPECT_EQ(str(read(mimeApps())),
              "[Default Applications]\n"
              "application/vnd.adobe.flash.movie=joyparlor.desktop\n"
              "\n"
              "[Added Associations]\n"
              "application/vnd.adobe.flash.movie=joyparlor.desktop;\n");

    // GLib takes us for the default and opens a .swf file with the program.
    EXPECT_TRUE(gioDefault(kFlash).endsWith(QStringLiteral(": joyparlor.desktop")))
        << gioDefault(kFlash).toStdString();
    const QString game = root.filePath(QStringLiteral("游戏 1.swf"));
    // The file starts with the uncompressed SWF signature followed by filler bytes; its name holds
    // Chinese text and a space, so the path must reach the program intact.
    write(game, QByteArray("FWS\x0a", 4) + QByteArray(60, 'x'));
    gio({QStringLiteral("open"), game});
    // The script records its own path and then the game path, proving gio started our entry with
    // the file as its single argument.
    EXPECT_EQ(launched(), (std::vector{str(run), str(game)}));
}

// When the system already maps *.swf to either Flash name, no package or database is written. The
// association is made under the name the system uses.
TEST_F(SwfAssociationTest, SystemFlashTypeIsAssociatedUnderItsOwnName) {
    for (const QString& type : {kFlash, kAlias}) {
        SCOPED_TRACE(type.toStdString());
        clearUserFolders();
        write(systemGlobs(), QStringLiteral("50:%1:*.swf\n").arg(type).toUtf8());
        ASSERT_TRUE(TSysCommon::AssignSwfFile(program(QStringLiteral("bin"))));
        // No user mime folder at all means neither package nor database was written.
        EXPECT_FALSE(QFileInfo::exists(data(QStringLiteral("mime"))));
        EXPECT_TRUE(QFileInfo::exists(entry()));
        EXPECT_EQ(str(read(mimeApps())), QStringLiteral("[Default Applications]\n"
                                                        "%1=joyparlor.desktop\n"
                                                        "\n"
                                                        "[Added Associations]\n"
                                                        "%1=joyparlor.desktop;\n")
                                             .arg(type)
                                             .toStdString());
    }
}

// When *.swf belongs to a non-Flash type, AssignSwfFile refuses and changes nothing. The second
// case shows that a user glob outranks a system Flash glob.
TEST_F(SwfAssociationTest, SwfOfAnotherTypeIsLeftAlone) {
    const struct {
        const char* user;
        const char* system;
    } cases[] = {
        {nullptr, "50:application/x-other-player:*.swf\n"},
        {"50:application/x-other-player:*.swf\n", "50:application/vnd.adobe.flash.movie:*.swf\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        clearUserFolders();
        writeOrRemove(userGlobs(), c.user);
        write(systemGlobs(), c.system);
        // The preset list gives a rewrite something to change, so even a no-op rewrite of
        // mimeapps.list would show up in the snapshot.
        write(mimeApps(), "[Default Applications]\ntext/plain=editor.desktop\n");
        const auto before = userFiles();
        EXPECT_FALSE(TSysCommon::AssignSwfFile(program(QStringLiteral("bin"))));
        EXPECT_EQ(userFiles(), before);
    }
}

// The hand-made list has a comment, other defaults, another player's added association and a
// removed section. Assign adds our default and puts our entry first in the added list. Undo must
// restore the exact bytes.
TEST_F(SwfAssociationTest, UndoTakesBackOnlyTheAssociation) {
    const QByteArray before =
        "# chosen by hand\n"
        "[Default Applications]\n"
        "text/plain=editor.desktop\n"
        "\n"
        "[Added Associations]\n"
        "image/png=viewer.desktop;paint.desktop;\n"
        "application/vnd.adobe.flash.movie=other-player.desktop;\n"
        "\n"
        "[Removed Associations]\n"
        "text/html=browser.desktop;\n";
    write(mimeApps(), before);
    ASSERT_TRUE(TSysCommon::AssignSwfFile(program(QStringLiteral("bin"))));
    EXPECT_EQ(str(read(mimeApps())),
              "# chosen by hand\n"
              "[Default Applications]\n"
              "text/plain=editor.desktop\n"
              "application/vnd.adobe.flash.movie=joyparlor.desktop\n"
              "\n"
              "[Added Associations]\n"
              "image/png=viewer.desktop;paint.desktop;\n"
              "application/vnd.adobe.flash.movie=joyparlor.desktop;other-player.desktop;\n"
              "\n"
              "[Removed Associations]\n"
              "text/html=browser.desktop;\n");

    // An empty text means no replacement default. The entry, package and icon stay in place, and
    // only mimeapps.list is reverted.
    TSysCommon::UnassignSwfFile(QString());
    EXPECT_EQ(str(read(mimeApps())), str(before));
    for (const QString& kept : {entry(), data(QStringLiteral("mime/packages/joyparlor-swf.xml")),
                                data(QStringLiteral("icons/hicolor/128x128/apps/joyparlor.png"))})
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    EXPECT_TRUE(gioDefault(kFlash).startsWith(QStringLiteral("No default application")))
        << gioDefault(kFlash).toStdString();
}

TEST_F(SwfAssociationTest, UndoCases) {
    const char* const ours =
        "[Default Applications]\n"
        "application/vnd.adobe.flash.movie=joyparlor.desktop\n";
    const struct {
        const char* what;
        const char* swfType;  // the type *.swf belongs to
        bool entry;           // whether our desktop entry exists
        // The text passed to UnassignSwfFile becomes the new default for the type; empty sets
        // none.
        const char* text;
        const char* before;  // mimeapps.list; null for none
        // A null value means mimeapps.list must not exist afterwards.
        const char* after;
    } cases[] = {
        {"another program's default goes too, under either name",
         "application/vnd.adobe.flash.movie", true, "",
         "[Default Applications]\n"
         "application/vnd.adobe.flash.movie=other.desktop\n"
         "application/x-shockwave-flash=old.desktop;\n"
         "text/plain=editor.desktop\n"
         "[Added Associations]\n"
         "application/x-shockwave-flash=joyparlor.desktop;old.desktop;\n"
         "application/vnd.adobe.flash.movie=joyparlor.desktop;\n",
         "[Default Applications]\n"
         "text/plain=editor.desktop\n"
         "[Added Associations]\n"
         "application/x-shockwave-flash=old.desktop;\n"},
        {"without our desktop entry nothing changes", "application/vnd.adobe.flash.movie", false,
         "", ours, ours},
        {"nothing to take back", "application/vnd.adobe.flash.movie", true, "", nullptr, nullptr},
        {"a text becomes the default", "application/vnd.adobe.flash.movie", true, "other.desktop",
         "[Default Applications]\n"
         "application/vnd.adobe.flash.movie=joyparlor.desktop\n"
         "# kept\n",
         "[Default Applications]\n"
         "application/vnd.adobe.flash.movie=other.desktop\n"
         "# kept\n"},
        {"a text becomes the default under the name *.swf goes by", "application/x-shockwave-flash",
         true, "other.desktop", ours,
         "[Default Applications]\n"
         "application/x-shockwave-flash=other.desktop\n"},
        {"a text without a list yet", "application/vnd.adobe.flash.movie", true, "other.desktop",
         nullptr,
         "[Default Applications]\n"
         "application/vnd.adobe.flash.movie=other.desktop\n"},
    };
    // AssignSwfFile runs only to create the desktop entry. The list it writes is then replaced
    // with the case's before text, so undo starts exactly from that text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearUserFolders();
        write(systemGlobs(), QStringLiteral("50:%1:*.swf\n").arg(c.swfType).toUtf8());
        if (c.entry) {
            ASSERT_TRUE(TSysCommon::AssignSwfFile(program(QStringLiteral("bin"))));
        }
        writeOrRemove(mimeApps(), c.before);
        TSysCommon::UnassignSwfFile(QString::fromUtf8(c.text));
        // Existence is checked apart from the content, since read() cannot tell a missing file
        // from an empty one.
        EXPECT_EQ(QFileInfo::exists(mimeApps()), c.after != nullptr);
        if (c.after) {
            EXPECT_EQ(str(read(mimeApps())), c.after);
        }
    }
}

TEST_F(SwfAssociationTest, ExecQuotesTheProgramPath) {
    // *.swf is Flash already: no database to build for each case.
    write(systemGlobs(), "50:application/vnd.adobe.flash.movie:*.swf\n");
    // The bytes hold the SWF signature only; gio launch is given the entry directly, so no type
    // lookup of this file is needed.
    const QString game = root.filePath(QStringLiteral("game.swf"));
    write(game, "FWS");
    const struct {
        const char* folder;
        const char* exec;  // ROOT stands for the test's folder
        bool glibStarts;
    } cases[] = {
        {"my games", R"("ROOT/my games/run" %f)", true},
        {"小游戏/咕嘟", R"("ROOT/小游戏/咕嘟/run" %f)", true},
        {"a$b", R"("ROOT/a\\$b/run" %f)", true},
        {"a\"b", R"("ROOT/a\\"b/run" %f)", true},
        {"a`b", R"("ROOT/a\\`b/run" %f)", true},
        {"a\\b", R"("ROOT/a\\\\b/run" %f)", true},
        // GLib looks for the program before it turns %% back into %, so it finds none.
        {"100%", R"("ROOT/100%%/run" %f)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        // Each case gets a new folder with its own script, and AssignSwfFile rewrites the same
        // desktop entry. Only this case's Exec line is then present.
        const QString run = program(QString::fromUtf8(c.folder));
        ASSERT_TRUE(TSysCommon::AssignSwfFile(run));
        QString exec;
        // The last Exec= line wins, and mid(5) drops the key.
        for (const QString& line : QString::fromUtf8(read(entry())).split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("Exec=")))
                exec = line.mid(5);
        }
        EXPECT_EQ(
            exec.toStdString(),
            QString::fromUtf8(c.exec).replace(QStringLiteral("ROOT"), root.path()).toStdString());
        if (c.glibStarts) {
            // The previous case's record is removed first; otherwise launched() could return at
            // once with stale lines.
            QFile::remove(launchedFile());
            gio({QStringLiteral("launch"), entry(), game});
            EXPECT_EQ(launched(), (std::vector{str(run), str(game)}));
        }
    }
}

}  // namespace
