// The system information of the install report, and the service thread's reports against a
// loopback site.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <map>
#include <mutex>
#include <optional>

#include "data/catalogue_connection.h"
#include "data/config.h"
#include "platform/file_names.h"
#include "services/sys_thread.h"
#include "services/system_info.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_app_dir.h"
#include "tools/catalogue/catalogue_builder.h"
#include "tools/update/update_signing.h"

namespace {

using testing_support::WaitFor;

// Each expected text ends in major.minor, so {1, 4, 10} expects "Windows 98" followed directly by
// "4.10". Platform 2 puts "WindowsNT" before the numbers, and platforms 3 and 7 give the bare
// numbers.
TEST(SystemInfo, VersionTextsFollowTheFamilies) {
    const struct {
        quint32 platform, major, minor;
        const char* text;
    } cases[] = {{1, 4, 0, "Windows 954.0"},
                 {1, 4, 10, "Windows 984.10"},
                 {1, 4, 90, "Windows 984.90"},
                 {2, 5, 0, "WindowsNT5.0"},
                 {2, 5, 1, "WindowsNT5.1"},
                 {2, 6, 1, "WindowsNT6.1"},
                 {0, 3, 10, "Windows 3.13.10"},
                 {3, 5, 0, "5.0"},
                 {7, 6, 1, "6.1"}};
    for (const auto& c : cases)
        EXPECT_EQ(GetOSVersion(TOSVersionRecord{c.platform, c.major, c.minor}), c.text) << c.text;
    // This machine: the kernel's release, no family.
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+$").match(GetOSVersion()).hasMatch())
        << GetOSVersion().toStdString();
}

TEST(SystemInfo, ProcessorTextIsThirtyTwoHexDigits) {
    // Thirty-two zeros from an empty record show that each of the four 32-bit words is written as
    // exactly eight upper-case hex digits with leading zeros, in record order.
    EXPECT_EQ(GetCPUID(TCPUIDRecord{}), QString(32, QLatin1Char('0')));
    EXPECT_EQ(GetCPUID(TCPUIDRecord{0x000906EA, 0x01100800, 0x7FFAFBFF, 0xBFEBFBFF}),
              "000906EA011008007FFAFBFFBFEBFBFF");
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(GetCPUID()).hasMatch())
        << GetCPUID().toStdString();
}

// Records the query of every request to the count page of a loopback site, so a test can check
// what the service thread reported. JOYPARLOR_SITE points the program at that site for the length
// of the test.
class SysThreadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // httplib keeps params in a multimap ordered by key, so the rebuilt query lists keys
        // alphabetically whatever order they were sent in; "action=dohits&fid=7" is that order.
        site.routes().Get("/joyparlor/joyparlorcount/count.asp",
                          [this](const httplib::Request& req, httplib::Response& res) {
                              // The handler runs on a server thread while the test reads queries
                              // through asked().
                              std::lock_guard guard(lock);
                              std::string query;
                              for (const auto& [key, value] : req.params)
                                  query += (query.empty() ? "" : "&") + key + "=" + value;
                              queries.push_back(query);
                              res.set_content("ok", "text/plain");
                          });
        site.start();
        qputenv("JOYPARLOR_SITE", QByteArray::fromStdString(site.url("")));
    }
    void TearDown() override { qunsetenv("JOYPARLOR_SITE"); }
    // Runs one thread to its end.
    void run(const QString& mode, const QString& url = {}, const QString& gameId = {}) {
        // OnTerminate sets this local flag and WaitFor polls it here, so the lambda's reference
        // stays valid. The test fails if the thread has not ended within WaitFor's default
        // timeout.
        bool ended = false;
        auto* thread = new TSysThread;
        thread->Mode = mode;
        thread->Url = url;
        thread->GameId = gameId;
        thread->OnTerminate = [&](TThread*) { ended = true; };
        thread->Resume();
        ASSERT_TRUE(WaitFor([&] { return ended; }));
    }
    // Returns a copy taken under the lock, because server threads may still be appending.
    std::vector<std::string> asked() {
        std::lock_guard guard(lock);
        return queries;
    }

    testing_support::LoopbackServer site;
    std::mutex lock;
    std::vector<std::string> queries;
};

TEST_F(SysThreadTest, ReportsStartsAndGamesPlayed) {
    // The install URL is built from JOYPARLOR_SITE, a 32-digit processor text, the kernel's
    // release and the version 1.0RC, which is what the pattern checks.
    const QString install = TSysThread::InstallCountUrl();
    EXPECT_TRUE(
        QRegularExpression(
            "^" + QRegularExpression::escape(QString::fromStdString(site.url(""))) +
            "/joyparlor/joyparlorcount/count\\.asp\\?cpu=[0-9A-F]{32}&os=\\d+\\.\\d+&vs=1\\.0RC$")
            .match(install)
            .hasMatch())
        << install.toStdString();
    // Each run ends before the next begins, so the recorded queries come in run order. DoHits
    // leaves Url empty and reports the game id to the count page.
    run("Count", install);
    run("DoHits", {}, "7");
    // The same game played twice is reported twice, not merged.
    run("DoHits", {}, "7");
    // A mode word that is neither "Count" nor "DoHits" still requests the given URL as it stands.
    run("Other", QString::fromStdString(site.url("/joyparlor/joyparlorcount/count.asp?other=1")));
    const auto queries = asked();
    ASSERT_EQ(queries.size(), 4u);
    // rfind at position 0 is a starts-with test on the install report's query.
    EXPECT_EQ(queries[0].rfind("cpu=", 0), 0u);
    EXPECT_EQ(queries[1], "action=dohits&fid=7");
    EXPECT_EQ(queries[2], "action=dohits&fid=7");
    EXPECT_EQ(queries[3], "other=1") << "any other mode word counts like \"Count\"";
}

TEST_F(SysThreadTest, AnUnreachableSiteEndsTheJobQuietly) {
    // Connections to a port nobody listens on are refused, yet both jobs must still end, since run
    // asserts it, and the loopback site hears nothing.
    qputenv("JOYPARLOR_SITE",
            QByteArray("http://127.0.0.1:") + QByteArray::number(testing_support::ClosedPort()));
    run("DoHits", {}, "7");
    // InstallCountUrl is read after the variable changed, so it points at the closed port too.
    run("Count", TSysThread::InstallCountUrl());
    EXPECT_TRUE(asked().empty());
}

// Empty text gives no fields at all rather than one empty field. Otherwise the field count is
// separators plus one, empty fields are kept, and a trailing "\r\n" stays in the last field.
TEST(SplitString, GivesOneFieldMoreThanSeparators) {
    const struct {
        const char* text;
        QStringList fields;
    } cases[] = {{"", {}},
                 {"a", {"a"}},
                 {"a||", {"a", "", ""}},
                 {"|", {"", ""}},
                 {"1.1|a.exe|x", {"1.1", "a.exe", "x"}},
                 {"1.1|a.exe|x\r\n", {"1.1", "a.exe", "x\r\n"}}};
    for (const auto& c : cases)
        EXPECT_EQ(SplitString(QString::fromUtf8(c.text), QLatin1Char('|')), c.fields) << c.text;
}

// A name counts as inside only when it is non-empty and relative, names a file, and stays within
// the folder once "." and ".." are resolved. "sub/../a.exe" resolves to "a.exe" and passes, while
// "sub/../../a" climbs out. Backslashes, drive prefixes, a trailing slash, a bare "." and a line
// break each fail.
TEST(UpdateFileNames, StayInsideTheProgramFolder) {
    const struct {
        const char* name;
        bool inside;
    } cases[] = {
        {"a.exe", true},       {"sub/a.exe", true}, {"sub/../a.exe", true}, {"./a.exe", true},
        {"", false},           {"../a.exe", false}, {"sub/../../a", false}, {"..\\a.exe", false},
        {"/tmp/a.exe", false}, {"\\a.exe", false},  {"C:a.exe", false},     {"c:\\a.exe", false},
        {"sub/", false},       {"sub/..", false},   {".", false},           {"a\nb", false}};
    for (const auto& c : cases)
        EXPECT_EQ(platform::IsFileInsideFolder(QString::fromUtf8(c.name)), c.inside) << c.name;
}

// The update check and download of a "Count" thread against a loopback site that offers a
// version document and signed (or unsigned, or wrongly signed) update files.
class UpdateTest : public ::testing::Test {
  protected:
    // Wrong signs other bytes with the right key. Missing serves no .sig file, so its request gets
    // a 404.
    enum class Signature { Good, Missing, Wrong };
    // Fields follow aggregate order, so {document, true, true} means a hint and a Yes answer.
    // updateIsDownload is written into the config row before the start.
    struct Offer {
        QByteArray document;
        bool updateHint = false;
        bool answerYes = false;
        Signature signature = Signature::Good;
        bool updateIsDownload = false;
    };
    // updateInfo and updateFileList stay empty when their config column is NULL. requests holds
    // the paths served under /joyparlor/update/, in order, without that prefix.
    struct Outcome {
        std::optional<QString> updateInfo, updateFileList;
        bool updateIsDownload = false;
        QStringList prompts;
        std::vector<std::string> requests;
    };

    void SetUp() override {
        // Each test gets a new key pair; the program reads the public key as hex from
        // JOYPARLOR_UPDATE_KEY, and start signs with the secret key.
        keys = update_signing::MakeKeyPair();
        qputenv("JOYPARLOR_UPDATE_KEY", keys.publicKey.toHex());
        site.routes().Get("/joyparlor/joyparlorcount/count.asp",
                          [](const httplib::Request&, httplib::Response& res) {
                              res.set_content("ok", "text/plain");
                          });
        // This route is added before the (.+) pattern, which would also match update.xml, because
        // httplib tries GET handlers in the order they were added.
        site.routes().Get("/joyparlor/update/update.xml",
                          [this](const httplib::Request&, httplib::Response& res) {
                              std::lock_guard guard(lock);
                              res.set_content(document.toStdString(), "text/plain");
                          });
        // Any other name is looked up in files, so an unknown name, such as an absent signature,
        // is answered with 404.
        site.routes().Get(R"(/joyparlor/update/(.+))",
                          [this](const httplib::Request& req, httplib::Response& res) {
                              std::lock_guard guard(lock);
                              const auto file = files.find(req.matches[1].str());
                              if (file == files.end()) {
                                  res.status = 404;
                                  return;
                              }
                              res.set_content(file->second, "application/octet-stream");
                          });
        site.start();
        qputenv("JOYPARLOR_SITE", QByteArray::fromStdString(site.url("")));
    }
    void TearDown() override {
        qunsetenv("JOYPARLOR_SITE");
        qunsetenv("JOYPARLOR_UPDATE_KEY");
        // The prompt hook captures locals of start, and Config points at one, so both are cleared
        // for later tests.
        SetUpdatePrompt(nullptr);
        Config = nullptr;
    }

    // One start's "Count" thread with this offer, in a program folder of its own.
    Outcome start(const Offer& offer) {
        {
            // document and files are replaced under the lock the handlers take, before the thread
            // can ask for them.
            std::lock_guard guard(lock);
            document = offer.document;
            files.clear();
            files["a.exe"] = body.toStdString();
            if (offer.signature != Signature::Missing) {
                // Wrong signs "other" instead of the body, so the signature matches the key but
                // not the bytes served.
                const QByteArray signed_ = offer.signature == Signature::Good ? body : "other";
                const std::string sig = update_signing::Sign(signed_, keys.secretKey).toStdString();
                files["a.exe.sig"] = sig;
            }
        }
        // emplace destroys the previous folder and makes a fresh one, which its constructor sets
        // as the program folder.
        dir.emplace();
        fixtures::ConfigRow row;
        row.updateHint = offer.updateHint;
        row.updateIsDownload = offer.updateIsDownload;
        fixtures::CatalogueBuilder(dir->catalogue().toStdString()).addConfig(row);
        TCatalogueConnection catalogue;
        catalogue.Open(dir->catalogue());
        TConfig config;
        LoadConfigRecord(catalogue, config);
        // The global Config points at this local, so it is reset to null before start returns.
        Config = &config;

        Outcome outcome;
        // The hook records caption and text as one line and answers with the offer's choice.
        SetUpdatePrompt([&](const QString& text, const QString& caption) {
            outcome.prompts << caption + ": " + text;
            return offer.answerYes;
        });
        // site.seen() grows across all starts of a test, so only requests after this count belong
        // to this start.
        const auto before = site.seen().size();
        auto* thread = new TSysThread;
        thread->Mode = QStringLiteral("Count");
        thread->Url = QString::fromStdString(site.url("/joyparlor/joyparlorcount/count.asp"));
        thread->Catalogue = &catalogue;
        thread->Resume();
        // WaitForWorkers returns once no TThread is running, which also covers a download thread
        // started from the prompt.
        testing_support::WaitForWorkers();  // the check, and a download the prompt started

        TRecordset row2 =
            catalogue.Execute("select UpdateInfo, UpdateFileList, UpdateIsDownload from config");
        if (!row2.Fields(0).IsNull())
            outcome.updateInfo = row2.Fields(0).AsString();
        if (!row2.Fields(1).IsNull())
            outcome.updateFileList = row2.Fields(1).AsString();
        outcome.updateIsDownload = row2.Fields(2).AsBoolean();
        const auto seen = site.seen();
        for (auto i = before; i < seen.size(); ++i)
            if (seen[i].path.rfind("/joyparlor/update/", 0) == 0)
                outcome.requests.push_back(seen[i].path.substr(18));
        Config = nullptr;
        return outcome;
    }
    // The files the download left in the program folder and beside it.
    QStringList written() const {
        // "../a.exe" is where a name climbing one level out of the folder would land.
        QStringList found;
        for (const QString& name : QStringList{"a.exe", "../a.exe"})
            if (QFile::exists(dir->file(name)))
                found << name;
        return found;
    }
    // Files of the program folder besides the catalogue and the stand-by movie.
    QStringList newFiles() const {
        QStringList files = QDir(dir->path()).entryList(QDir::Files);
        files.removeAll("flash.mdb");
        files.removeAll("brimlow.swf");
        return files;
    }
    bool storedWhole(const QString& name) const {
        QFile file(dir->file(name));
        // Returns false when the file is missing or its bytes differ, so a partial download fails.
        return file.open(QIODevice::ReadOnly) && file.readAll() == body;
    }

    // The literal is split after "\x7f" because a hex escape takes every following hex digit, and
    // "\x7fE" would be read as one escape. The body is 1 + 11 + 100000 = 100012 bytes.
    const QByteArray body = QByteArray(
                                "\x7f"
                                "ELF update ") +
                            QByteArray(100000, 'u');
    update_signing::KeyPair keys;
    testing_support::LoopbackServer site;
    std::mutex lock;
    QByteArray document;
    std::map<std::string, std::string> files;
    std::optional<testing_support::TempAppDir> dir;
};

TEST_F(UpdateTest, OwnVersionOrAnotherShapeOffersNothing) {
    // The four documents are the program's own version 1.0RC, four fields, two fields and empty.
    // Even with a hint and Yes, only update.xml is fetched and nothing is stored or asked.
    for (const QByteArray& document : {QByteArray("1.0RC|a.exe|x"), QByteArray("1.1|a.exe|x|y"),
                                       QByteArray("1.1|a.exe"), QByteArray("")}) {
        const Outcome outcome = start({document, true, true});
        EXPECT_FALSE(outcome.updateInfo) << document.constData();
        EXPECT_FALSE(outcome.updateIsDownload);
        EXPECT_TRUE(outcome.prompts.isEmpty());
        EXPECT_EQ(outcome.requests, std::vector<std::string>{"update.xml"});
        EXPECT_TRUE(written().isEmpty());
    }
}

TEST_F(UpdateTest, NewVersionIsStoredAndDownloadedAtOnceWithoutAHint) {
    // With Offer's defaults there is no hint, so a new version downloads without a prompt. "1.0rc"
    // counts as new, so the version comparison is case sensitive. The info is stored verbatim, and
    // the file list holds only the second field.
    const struct {
        QByteArray document;
        QString updateInfo;
        QString file;
    } cases[] = {{"1.1|a.exe|x", "1.1|a.exe|x", "a.exe"},
                 {"1.0rc|a.exe|x", "1.0rc|a.exe|x", "a.exe"},
                 {"1.1|a.exe|x\r\n", "1.1|a.exe|x\r\n", "a.exe"},
                 {"1.1|a.exe|it's new", "1.1|a.exe|it's new", "a.exe"},
                 // Plain text without a character set is GBK.
                 {QStringEncoder("GBK").encode(QStringLiteral("1.2|a.exe|新版本：更快")),
                  "1.2|a.exe|新版本：更快", "a.exe"}};
    for (const auto& c : cases) {
        const Outcome outcome = start({c.document});
        EXPECT_EQ(outcome.updateInfo, c.updateInfo) << c.document.constData();
        EXPECT_EQ(outcome.updateFileList, c.file);
        EXPECT_TRUE(outcome.prompts.isEmpty());
        EXPECT_TRUE(outcome.updateIsDownload) << c.document.constData();
        EXPECT_EQ(written(), QStringList{c.file});
        EXPECT_TRUE(storedWhole(c.file));
        EXPECT_EQ(newFiles(), QStringList{"a.exe"}) << "nothing but the update itself";
    }
}

TEST_F(UpdateTest, HintAsksAndOnlyYesDownloads) {
    // No still stores the offer, but nothing beyond update.xml is fetched.
    Outcome outcome = start({"1.1|a.exe|x", true, false});
    EXPECT_EQ(outcome.prompts,
              QStringList{"咕嘟小游戏更新提示: 当前最新版本为: 1.1\r\nx\r\n点击是将立即下载更新"});
    EXPECT_EQ(outcome.updateInfo, "1.1|a.exe|x");
    EXPECT_FALSE(outcome.updateIsDownload);
    EXPECT_EQ(outcome.requests, std::vector<std::string>{"update.xml"});
    EXPECT_TRUE(written().isEmpty());

    // Yes downloads on a thread of its own, taking the name from the table.
    outcome = start({"1.1|a.exe|x\r\n", true, true});
    // The field's own "\r\n" is followed by the prompt's line break, giving two in a row before
    // the last line.
    EXPECT_EQ(outcome.prompts, QStringList{"咕嘟小游戏更新提示: 当前最新版本为: 1.1\r\nx\r\n\r\n"
                                           "点击是将立即下载更新"});
    EXPECT_TRUE(outcome.updateIsDownload);
    EXPECT_TRUE(storedWhole("a.exe"));
}

TEST_F(UpdateTest, UnverifiedOrEscapingUpdatesAreNeverStored) {
    struct Case {
        const char* what;
        Offer offer;
        std::vector<std::string> requests;
    };
    // Every case stores the offer but leaves UpdateIsDownload false and the folder empty. Escaping
    // names are never requested, while a bad or absent signature is found only after the file and
    // then its .sig were fetched. Yes does not skip that check.
    const Case cases[] = {{"unsigned",
                           {"1.1|a.exe|x", false, false, Signature::Missing},
                           {"update.xml", "a.exe", "a.exe.sig"}},
                          {"tampered",
                           {"1.1|a.exe|x", false, false, Signature::Wrong},
                           {"update.xml", "a.exe", "a.exe.sig"}},
                          {"climbs out", {"1.1|../a.exe|x"}, {"update.xml"}},
                          {"absolute", {"1.1|/tmp/a.exe|x"}, {"update.xml"}},
                          {"unsigned, after Yes",
                           {"1.1|a.exe|x", true, true, Signature::Missing},
                           {"update.xml", "a.exe", "a.exe.sig"}}};
    for (const Case& c : cases) {
        const Outcome outcome = start(c.offer);
        EXPECT_TRUE(outcome.updateInfo) << c.what;  // the offer itself is stored
        EXPECT_FALSE(outcome.updateIsDownload) << c.what;
        EXPECT_EQ(outcome.requests, c.requests) << c.what;
        EXPECT_TRUE(written().isEmpty()) << c.what;
        EXPECT_TRUE(newFiles().isEmpty()) << c.what;
    }

    // Without a configured key nothing is accepted, however it is signed.
    qputenv("JOYPARLOR_UPDATE_KEY", "");
    EXPECT_FALSE(start({"1.1|a.exe|x"}).updateIsDownload);
    // This fresh public key does not match the secret key the files are signed with.
    qputenv("JOYPARLOR_UPDATE_KEY", update_signing::MakeKeyPair().publicKey.toHex());
    EXPECT_FALSE(start({"1.1|a.exe|x"}).updateIsDownload) << "signed by another key";
    // Checks the folder of the last start only.
    EXPECT_TRUE(written().isEmpty());
}

TEST_F(UpdateTest, AWaitingUpdateStopsTheCheck) {
    // UpdateIsDownload is already set in the config row, so the thread requests nothing under
    // /joyparlor/update/, not even update.xml, and stores no offer.
    const Outcome outcome = start({"1.1|a.exe|x", false, false, Signature::Good, true});
    EXPECT_TRUE(outcome.requests.empty());
    EXPECT_FALSE(outcome.updateInfo);
}

}  // namespace
