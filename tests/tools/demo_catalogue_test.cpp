// The demo catalogue maker, run as the build makes it, and its GIF encoder.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tools/catalogue/gif_writer.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// All rows of a query, every value as text ("<null>" for NULL).
Rows query(const QString& path, const std::string& sql) {
    // Every value is read through sqlite3_column_text, so integers come back in their text form,
    // such as 0 as "0", and the tests compare them with string literals. A file that cannot be
    // opened or a statement that cannot be prepared records a test failure and yields no rows.
    sqlite3* db = nullptr;
    // The guard starts empty and takes the handle only once opening succeeds, so from then on the
    // connection is closed on every way out, the prepare failure included.
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> guard(nullptr, sqlite3_close);
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, and that handle still has to
        // be closed; the guard does not hold it yet.
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return {};
    }
    guard.reset(db);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
        return {};
    }
    Rows rows;
    // Rows are gathered until the step returns anything other than SQLITE_ROW, which covers both
    // the end of the result and an error.
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::vector<std::string>& row = rows.emplace_back();
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const unsigned char* text = sqlite3_column_text(statement, i);
            // A SQL NULL gives a null pointer here, and it is recorded as the marker string.
            row.push_back(text ? reinterpret_cast<const char*>(text) : "<null>");
        }
    }
    sqlite3_finalize(statement);
    return rows;
}

// What one run of the tool left behind: its exit code, or -1 when it did not exit normally, and
// everything it wrote to standard error, which the tests print on failure.
struct Outcome {
    int exitCode;
    QByteArray errors;
};

// Runs the catalogue maker at the path the build gives as MAKE_DEMO_CATALOGUE and waits up to
// 300000 ms, five minutes. The offscreen Qt platform lets the tool use Qt's GUI classes without a
// display. A timeout records a failure, but the function still returns whatever the process
// reports.
Outcome makeDemo(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(MAKE_DEMO_CATALOGUE), arguments);
    EXPECT_TRUE(process.waitForFinished(300000)) << process.errorString().toStdString();
    // A crash maps to -1, so it can never pass a check for exit code 0.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardError()};
}

// A file that cannot be opened reads as empty, so the isEmpty and startsWith checks fail for a
// missing file instead of stopping the test.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The game ids a page links to, in page order.
std::vector<std::string> linkedIds(const QByteArray& page) {
    // The pattern is compiled once for all calls and captures the digits after the percent-encoded
    // space. For example, href="joyparlor:%2042" yields "42". Ids come back in page order, repeats
    // included.
    static const QRegularExpression link(QStringLiteral("href=\"joyparlor:%20(\\d+)\""));
    std::vector<std::string> ids;
    for (const auto& match : link.globalMatch(QString::fromUtf8(page)))
        ids.push_back(match.captured(1).toStdString());
    return ids;
}

// One demo catalogue for the whole suite, made with the default seed.
class DemoCatalogueTest : public ::testing::Test {
  protected:
    // Makes the catalogue and its site once, into a temporary folder that every test of this
    // fixture only queries and reads. A non-zero exit stops setup and shows the tool's error
    // output as the message.
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        ASSERT_TRUE(dir_->isValid());
        const Outcome run = makeDemo(
            {QStringLiteral("--catalogue"), catalogue(), QStringLiteral("--site"), site()});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    }
    // Deleting the QTemporaryDir removes the folder, and with it the catalogue and the site.
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    // The catalogue lies under data/ in the temporary folder, and the site folder sits beside
    // data.
    static QString catalogue() { return dir_->filePath(QStringLiteral("data/flash.mdb")); }
    static QString site() { return dir_->filePath(QStringLiteral("site")); }
    static QString siteFile(const std::string& name) {
        return site() + QLatin1Char('/') + QString::fromStdString(name);
    }

    // name -> id of the sub-categories
    static std::map<std::string, std::string> subCategories() {
        std::map<std::string, std::string> names;
        // A classid of '0' marks a first-level category, so this keeps only sub-categories. Games
        // name their category by name in classname, which is why the map is keyed by name.
        for (const auto& row :
             query(catalogue(), "select name, id from class where classid <> '0'"))
            names[row[0]] = row[1];
        return names;
    }

    // Owned by the fixture from SetUpTestSuite to TearDownTestSuite, and null outside that span.
    static QTemporaryDir* dir_;
};

QTemporaryDir* DemoCatalogueTest::dir_ = nullptr;

TEST_F(DemoCatalogueTest, CategoriesHaveTwoLevels) {
    // Each class row holds its id, its name and its parent's id in classid, with "0" for a
    // first-level category.
    const Rows classes = query(catalogue(), "select id, name, classid from class");
    std::map<std::string, int> children;  // first-level id -> sub-category count
    for (const auto& row : classes) {
        // operator[] inserts the id with a count of zero, so a first-level category without
        // sub-categories still takes part in the counts below.
        if (row[2] == "0")
            children[row[0]];
    }
    EXPECT_EQ(children.size(), 12u);
    std::set<std::string> subNames;
    bool quote = false;
    for (const auto& row : classes) {
        // The quote check looks at names on both levels. At least one name must contain a single
        // quote.
        quote = quote || row[1].find('\'') != std::string::npos;
        if (row[2] == "0")
            continue;
        // A parent id that is not a first-level category stops the test, because counting it would
        // quietly add a new key to children.
        ASSERT_TRUE(children.count(row[2])) << row[1] << " under unknown " << row[2];
        ++children[row[2]];
        // insert returns false for a name already seen, so sub-category names are unique across
        // all parents. subCategories depends on this because it keys by name.
        EXPECT_TRUE(subNames.insert(row[1]).second) << "two sub-categories named " << row[1];
    }
    EXPECT_TRUE(quote) << "no category name with a single quote";
    int childless = 0;
    // Of the twelve first-level categories, exactly one has no sub-categories, and every other one
    // has between two and six.
    for (const auto& [id, count] : children) {
        if (count == 0)
            ++childless;
        else
            EXPECT_TRUE(count >= 2 && count <= 6) << "category " << id << ": " << count;
    }
    EXPECT_EQ(childless, 1);
}

TEST_F(DemoCatalogueTest, GamesBelongToSubCategories) {
    const std::map<std::string, std::string> subs = subCategories();
    // For every game, PicIsLoad and SwfIsLoad must read "0". A Collection of "-1" counts the game
    // as a favourite, and at least one game must have it.
    const Rows games = query(catalogue(),
                             "select id, classname, body, PicIsLoad, SwfIsLoad, Collection from"
                             " flash");
    EXPECT_GE(games.size(), 200u);
    std::map<std::string, int> perCategory;
    int favourites = 0, padded = 0;
    for (const auto& game : games) {
        // subs holds only sub-categories, so a game filed under a first-level category fails here.
        EXPECT_TRUE(subs.count(game[1])) << "game " << game[0] << " in " << game[1];
        ++perCategory[game[1]];
        const QString body = QString::fromStdString(game[2]);
        // A description counts as padded when trimming changes it, meaning it has whitespace at
        // either end. The bool adds 0 or 1.
        padded += body != body.trimmed();
        EXPECT_EQ(game[3], "0");
        EXPECT_EQ(game[4], "0");
        favourites += game[5] == "-1";
    }
    // The fullest sub-category must hold more than 100 games.
    EXPECT_GT(std::max_element(perCategory.begin(), perCategory.end(),
                               [](auto& a, auto& b) { return a.second < b.second; })
                  ->second,
              100);
    EXPECT_GT(favourites, 0);
    EXPECT_GT(padded, 0) << "no description with blanks around it";
    // The config table holds exactly one row.
    EXPECT_EQ(query(catalogue(), "select count(*) from config"), Rows{{"1"}});
}

TEST_F(DemoCatalogueTest, SiteHasEveryPictureAndMovie) {
    int gifs = 0, jpegs = 0, otherSizes = 0;
    // Each game names its picture in pic and its movie in flashurl, relative to the site's
    // flashpic and flashfile folders.
    for (const auto& game : query(catalogue(), "select id, pic, flashurl from flash")) {
        SCOPED_TRACE("game " + game[0]);
        const QByteArray pic = readFile(siteFile("flashpic/" + game[1]));
        // ASSERT ends the test at the first missing picture, since the checks after it need the
        // picture's bytes.
        ASSERT_FALSE(pic.isEmpty()) << game[1];
        // A .gif name needs the GIF signature, and GIF8 covers both 87a and 89a. Any other name is
        // taken as JPEG and must start with the start-of-image marker FF D8 followed by FF.
        if (game[1].ends_with(".gif")) {
            EXPECT_TRUE(pic.startsWith("GIF8"));
            ++gifs;
        } else {
            EXPECT_TRUE(pic.startsWith("\xFF\xD8\xFF"));
            ++jpegs;
        }
        const QImage image = QImage::fromData(pic);
        ASSERT_FALSE(image.isNull());
        // At least one picture must be a size other than 120 by 70, so more than one picture size
        // is present.
        otherSizes += image.size() != QSize(120, 70);
        // "FWS" is the signature of an uncompressed SWF movie.
        EXPECT_TRUE(readFile(siteFile("flashfile/" + game[2])).startsWith("FWS")) << game[2];
    }
    EXPECT_GT(gifs, 0);
    EXPECT_GT(jpegs, 0);
    EXPECT_GT(otherSizes, 0);
}

TEST_F(DemoCatalogueTest, PagesLinkToGamesOfTheCatalogue) {
    std::set<std::string> gameIds;
    for (const auto& row : query(catalogue(), "select id from flash"))
        gameIds.insert(row[0]);

    struct Page {
        const char* name;
        // Whether the page must contain any game link at all. When this is false, the page must
        // contain none.
        bool gameLinks;
    };
    for (const Page p :
         {Page{"tuijie.asp", true}, Page{"paihang.htm", true}, Page{"gudua.htm", false},
          Page{"gudub.htm", true}, Page{"joyparlor/joyparlorcount/right_class.asp", false}}) {
        SCOPED_TRACE(p.name);
        const QByteArray page = readFile(siteFile(p.name));
        EXPECT_TRUE(page.contains("<meta charset=\"utf-8\">"));
        EXPECT_EQ(page.contains("joyparlor:%20"), p.gameLinks);
        for (const std::string& id : linkedIds(page))
            EXPECT_TRUE(gameIds.count(id)) << "link to missing game " << id;
    }

    // The twenty games with the most hits, with ties broken by the lower id. paihang.htm must link
    // exactly these, in this order.
    Rows top = query(catalogue(), "select id from flash order by hits desc, id limit 20");
    std::vector<std::string> topIds;
    for (const auto& row : top)
        topIds.push_back(row[0]);
    EXPECT_EQ(linkedIds(readFile(siteFile("paihang.htm"))), topIds);

    // A page per sub-category, linking only to that category's games.
    int withLinks = 0;
    // Each sub-category has a page named by its id under right_class/. The page must show the
    // category name in its HTML-escaped form.
    for (const auto& [name, id] : subCategories()) {
        SCOPED_TRACE(name);
        const QByteArray page =
            readFile(siteFile("joyparlor/joyparlorcount/right_class/" + id + ".htm"));
        ASSERT_TRUE(page.contains("<meta charset=\"utf-8\">"));
        EXPECT_TRUE(QString::fromUtf8(page).contains(QString::fromStdString(name).toHtmlEscaped()));
        const std::vector<std::string> ids = linkedIds(page);
        withLinks += !ids.empty();
        for (const std::string& game : ids)
            EXPECT_EQ(query(catalogue(), "select classname from flash where id = " + game),
                      Rows{{name}});
    }
    // Some sub-category pages may have no links, but at least one must have them.
    EXPECT_GT(withLinks, 0);
    // The version document names the program's own version (GBK text, three fields) and the
    // update file beside it.
    const QString document =
        QStringDecoder("GBK").decode(readFile(siteFile("joyparlor/update/update.xml")));
    // After GBK decoding, the document splits on '|' into the version, the name of the update file
    // in the same folder, and a text that must contain the given words.
    const QStringList fields = document.split('|');
    ASSERT_EQ(fields.size(), 3) << document.toStdString();
    EXPECT_EQ(fields[0], "1.0RC");
    EXPECT_TRUE(fields[2].contains("咕嘟小游戏")) << document.toStdString();
    // The update file named in the second field must exist and must not be empty.
    EXPECT_FALSE(readFile(siteFile("joyparlor/update/" + fields[1].toStdString())).isEmpty());
}

TEST_F(DemoCatalogueTest, TheSeedDecidesTheCatalogue) {
    // The class rows, ordered by id, come before every flash row, ordered by id. One comparison
    // therefore covers both tables and does not depend on the order of rows in the file.
    auto rowsOf = [](const QString& path) {
        Rows rows = query(path, "select id, name, classid from class order by id");
        Rows games = query(path, "select * from flash order by id");
        rows.insert(rows.end(), games.begin(), games.end());
        return rows;
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        QStringList seed;
        bool same;
    };
    // Without --seed, the tool uses its default seed and must reproduce the suite's catalogue row
    // for row. With --seed 7, the rows must differ.
    for (const Case& c :
         {Case{{}, true}, Case{{QStringLiteral("--seed"), QStringLiteral("7")}, false}}) {
        // Both cases write to the same catalogue and site paths, so the second run starts with the
        // first run's files already in place.
        const QString path = dir.filePath(QStringLiteral("flash.mdb"));
        const Outcome run =
            makeDemo(QStringList{QStringLiteral("--catalogue"), path, QStringLiteral("--site"),
                                 dir.filePath(QStringLiteral("site"))} +
                     c.seed);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(rowsOf(path) == rowsOf(catalogue()), c.same) << c.seed.join(' ').toStdString();
    }
}

TEST(LargeCatalogueTest, SpreadsGamesEvenlyOverSubCategories) {
    struct Case {
        int games;
        int categories;
    };
    // In the 301:2 case, both level sets must be non-empty, so there is one first-level category
    // and one sub-category, and all 301 games go into it. In the 50:130 case, there are fewer
    // games than sub-categories, so each sub-category holds either no game or one.
    for (const Case c : {Case{2000, 40}, Case{301, 2}, Case{50, 130}}) {
        SCOPED_TRACE(std::to_string(c.games) + ":" + std::to_string(c.categories));
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("flash.mdb"));
        // --large takes games:categories. The category count includes the first-level ones, as the
        // check on the number of class rows shows.
        const Outcome run =
            makeDemo({QStringLiteral("--catalogue"), path, QStringLiteral("--large"),
                      QStringLiteral("%1:%2").arg(c.games).arg(c.categories),
                      QStringLiteral("--site"), dir.filePath(QStringLiteral("site"))});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        // A large catalogue comes without a picture folder.
        EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("site/flashpic"))).exists());

        std::set<std::string> firstLevel;
        std::map<std::string, int> perSub;  // every sub-category, with or without games
        const Rows classes = query(path, "select id, name, classid from class");
        EXPECT_EQ(int(classes.size()), c.categories);
        for (const auto& row : classes) {
            if (row[2] == "0")
                firstLevel.insert(row[0]);
        }
        for (const auto& row : classes) {
            if (row[2] != "0") {
                EXPECT_TRUE(firstLevel.count(row[2])) << row[1];
                // Every sub-category starts at zero, so one without games still counts as the
                // least in the spread check.
                perSub[row[1]] = 0;
            }
        }
        EXPECT_FALSE(firstLevel.empty());
        EXPECT_FALSE(perSub.empty());
        const Rows games = query(path, "select classname from flash");
        EXPECT_EQ(int(games.size()), c.games);
        for (const auto& row : games) {
            ASSERT_TRUE(perSub.count(row[0])) << row[0];
            ++perSub[row[0]];
        }
        auto [least, most] = std::minmax_element(
            perSub.begin(), perSub.end(), [](auto& a, auto& b) { return a.second < b.second; });
        // The fullest and the emptiest sub-category may differ by at most one game. For example,
        // 10 games over 4 sub-categories must come out as 3, 3, 2 and 2.
        EXPECT_LE(most->second - least->second, 1);
    }
}

TEST(MakeDemoCatalogueTest, RefusesBadArguments) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("flash.mdb"));
    const QString site = dir.filePath(QStringLiteral("site"));
    // Each list must be refused. The cases cover a missing --catalogue or --site, a --large value
    // without a colon, with one category, or with a non-number, a seed that is not a number, an
    // unknown option, and --update-version with only a version or together with --catalogue.
    const QStringList cases[] = {
        {},
        {QStringLiteral("--site"), site},
        {QStringLiteral("--catalogue"), path},
        {QStringLiteral("--catalogue"), path, QStringLiteral("--large"), QStringLiteral("100")},
        {QStringLiteral("--catalogue"), path, QStringLiteral("--large"), QStringLiteral("100:1")},
        {QStringLiteral("--catalogue"), path, QStringLiteral("--large"), QStringLiteral("x:10")},
        {QStringLiteral("--catalogue"), path, QStringLiteral("--site"), site,
         QStringLiteral("--seed"), QStringLiteral("abc")},
        {QStringLiteral("--catalogue"), path, QStringLiteral("--site"), site,
         QStringLiteral("--colour")},
        {QStringLiteral("--update-version"), QStringLiteral("1.1")},
        {QStringLiteral("--catalogue"), path, QStringLiteral("--site"), site,
         QStringLiteral("--update-version"), QStringLiteral("1.1")},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const Outcome run = makeDemo(arguments);
        EXPECT_NE(run.exitCode, 0);
        // Each refusal must exit non-zero and print an error carrying the tool's
        // "make-demo-catalogue: " prefix.
        EXPECT_TRUE(run.errors.contains("make-demo-catalogue: ")) << run.errors.toStdString();
    }
    // No refused run may leave a catalogue file behind.
    EXPECT_FALSE(QFile::exists(path));
}

// Given only --site and --update-version, the tool writes the GBK version document. Afterwards the
// update folder must hold update.xml alone, and the site root must hold only joyparlor.
TEST(MakeDemoCatalogueTest, UpdateVersionRewritesOnlyTheVersionDocument) {
    QTemporaryDir dir;
    const QString update = dir.filePath(QStringLiteral("joyparlor/update/"));
    // The update folder is made before the run, so the tool only writes into a folder that already
    // exists.
    ASSERT_TRUE(QDir().mkpath(update));
    const Outcome run = makeDemo({QStringLiteral("--site"), dir.path(),
                                  QStringLiteral("--update-version"), QStringLiteral("1.1")});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QString document = QStringDecoder("GBK").decode(readFile(update + "update.xml"));
    // The first field carries the requested version. The file name and the text come from the
    // tool.
    EXPECT_EQ(document,
              QStringLiteral("1.1|joyparlor-update.bin|咕嘟小游戏 1.1：更多游戏，更快的缩略图"));
    EXPECT_EQ(QDir(update).entryList(QDir::Files), QStringList{"update.xml"});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"joyparlor"});
}

// Images drawn from a palette, decoded again by Qt's GIF reader.
QImage paletteImage(int width, int height, int colours, quint32 seed) {
    // Blue is 255 minus the index, so every palette entry differs for up to 256 colours. Seeding
    // the generator makes the same arguments always draw the same image.
    QRandomGenerator random(seed);
    std::vector<QRgb> palette;
    for (int i = 0; i < colours; ++i)
        palette.push_back(qRgb(i * 37 % 256, i * 91 % 256, 255 - i));
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Runs of one colour as well as noise, so that the table holds long strings too.
            const int index = (x / 5 + y) % 3 == 0 ? (x + y) % colours : random.bounded(colours);
            image.setPixel(x, y, palette[std::size_t(index)]);
        }
    }
    return image;
}

// Every case must decode to exactly the source pixels, so the encoder may not drop or merge any of
// up to 256 colours. The 1x1 single-colour image is the smallest case. The 400x300 image with 256
// colours keeps the LZW table reaching the 4095-code limit of 12-bit GIF codes.
TEST(GifWriterTest, QtReadsBackEveryPixel) {
    struct Case {
        int width, height, colours;
    };
    // From the smallest code size to a full 256-colour table that overflows the 12-bit codes
    // many times.
    for (const Case c : {Case{1, 1, 1}, Case{7, 3, 2}, Case{33, 17, 5}, Case{64, 64, 16},
                         Case{320, 240, 129}, Case{400, 300, 256}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + ", " +
                     std::to_string(c.colours) + " colours");
        const QImage image = paletteImage(c.width, c.height, c.colours, quint32(c.colours));
        const QByteArray gif = demo::encodeGif(image);
        EXPECT_TRUE(gif.startsWith("GIF89a"));
        // ';' is the GIF trailer byte that closes the file.
        EXPECT_TRUE(gif.endsWith(";"));
        // Converting to RGB32 makes the decoded pixels comparable with the source, whatever format
        // the reader returns.
        const QImage decoded = QImage::fromData(gif, "GIF").convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(decoded.size(), image.size());
        int wrong = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                wrong += decoded.pixel(x, y) != image.pixel(x, y);
        EXPECT_EQ(wrong, 0);
    }
}

TEST(GifWriterTest, ReducesImagesWithManyColours) {
    // The (x, y * 2) pairs alone give 20000 different colours. The GIF must match Qt's own 8-bit
    // indexed conversion with threshold dithering and AvoidDither pixel for pixel, so the
    // encoder's colour reduction has to give that same result.
    QImage image(200, 100, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, y * 2, (x + y) % 256));
    const QImage reduced =
        image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    const QImage decoded =
        QImage::fromData(demo::encodeGif(image), "GIF").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(decoded.size(), image.size());
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            wrong += decoded.pixel(x, y) != reduced.pixel(x, y);
    EXPECT_EQ(wrong, 0);
}

}  // namespace
