// The catalogue connection on real SQLite files: opening, reading, Yes/No values, paging,
// settings, errors and several threads at once.
#include <gtest/gtest.h>

#include <QFile>
#include <atomic>
#include <thread>

#include "data/catalogue_error.h"
#include "data/config.h"
#include "data/game_data_module.h"
#include "data/paged_data_set.h"
#include "data/sql_compose.h"
#include "tests/support/temp_app_dir.h"
#include "tools/catalogue/catalogue_builder.h"

namespace {

using testing_support::TempAppDir;

// Each test gets its own temporary application directory. The single connection is opened only by
// open().
class CatalogueTest : public ::testing::Test {
  protected:
    // A category of 120 games (one with a quote in its name) and a config row.
    void build(const fixtures::ConfigRow* config = nullptr) {
        // All 120 games go into category 2. Every tenth is a collection item (ids 10, 20, …, 120),
        // making the 12 that are counted later. A config row is added only when one is given.
        fixtures::CatalogueBuilder b(dir.catalogue().toStdString());
        b.addCategory({1, "动作游戏", 0});
        b.addCategory({2, "Tom's 冒险", 1});
        b.begin();
        for (int id = 1; id <= 120; ++id) {
            fixtures::Game game;
            game.id = id;
            game.flashname = "游戏" + std::to_string(id);
            game.classname = "Tom's 冒险";
            game.pic = "g" + std::to_string(id) + ".jpg";
            game.collection = id % 10 == 0;
            b.addGame(game);
        }
        b.commit();
        if (config)
            b.addConfig(*config);
    }
    // Returns the fixture's own connection, so it lives exactly as long as the test.
    TCatalogueConnection& open() {
        conn.Open(dir.catalogue());
        return conn;
    }

    TempAppDir dir;
    TCatalogueConnection conn;
};

TEST_F(CatalogueTest, DataModuleReportsMissingFileAndOpensPresentOne) {
    TMyDM dm;
    // The catalogue is expected as flash.mdb in the application directory. Without that file,
    // creation reports false and leaves the connection closed.
    EXPECT_EQ(TMyDM::CataloguePath(), dir.path() + "flash.mdb");
    EXPECT_FALSE(dm.DataModuleCreate());
    EXPECT_FALSE(dm.adoConn.Connected());
    build();
    EXPECT_TRUE(dm.DataModuleCreate());
    EXPECT_TRUE(dm.adoConn.Connected());
}

TEST_F(CatalogueTest, ForeignFilesAreRefusedWithWhatWasFound) {
    // A 64-byte buffer whose start imitates an Access file header, enough for the refusal to name
    // Microsoft Access.
    QByteArray jet(64, '\0');
    jet.replace(0, 4, QByteArray("\x00\x01\x00\x00", 4));
    jet.replace(4, 15, "Standard Jet DB");
    const struct {
        const char* label;
        QByteArray content;
        const char* finding;
    } cases[] = {
        {"access", jet, "Microsoft Access"},
        {"text", "hello, this is not a database at all", "不是 SQLite"},
        {"empty", QByteArray(), "空的"},
    };
    // Each case truncates and rewrites the catalogue file. The error must name the file and what
    // was found, and the connection must stay closed.
    for (const auto& c : cases) {
        QFile f(dir.catalogue());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();
        TCatalogueConnection connection;
        try {
            connection.Open(dir.catalogue());
            ADD_FAILURE() << c.label << " opened";
        } catch (const ECatalogueOpenError& e) {
            EXPECT_TRUE(e.message().contains(dir.catalogue())) << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.finding))) << e.what();
        }
        EXPECT_FALSE(connection.Connected());
    }

    // An SQLite file without the catalogue's tables.
    QFile::remove(dir.catalogue());
    {
        fixtures::CatalogueBuilder b(dir.catalogue().toStdString());
        b.exec("drop table class");
    }
    TCatalogueConnection connection;
    // The inner catch checks the message and rethrows, so EXPECT_THROW still sees the type.
    EXPECT_THROW(
        {
            try {
                connection.Open(dir.catalogue());
            } catch (const ECatalogueOpenError& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("缺少"))) << e.what();
                throw;
            }
        },
        ECatalogueOpenError);
}

TEST_F(CatalogueTest, ReadsRowsFieldsAndYesNoValues) {
    build();
    TCatalogueConnection& c = open();

    // Only category 1 has classid '0', so exactly one row comes back.
    TRecordset rs = c.Execute("select * from class where classid = '0'");
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Fields("id").AsString(), "1");
    EXPECT_EQ(rs.Fields("NAME").AsString(), "动作游戏");  // names are case-insensitive
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    // Reading a field once past the last row is an error.
    EXPECT_THROW(rs.Fields(0), ECatalogueError);

    // A quote in a name works through the quoting rule.
    rs = c.Execute("select id from class where name = " + sql::Text("Tom's 冒险"));
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Fields(0).AsInteger(), 2);

    // true and false are the stored -1 and 0, and every non-zero value reads as true.
    rs = c.Execute("select count(id) from flash where Collection = true");
    // The 12 collection items set by the builder.
    EXPECT_EQ(rs.Fields(0).AsInteger(), 12);
    c.Execute("update flash set PicIsLoad = true where id = 5");
    rs = c.Execute("select PicIsLoad from flash where id = 5");
    // true is stored as -1.
    EXPECT_EQ(rs.Fields(0).Value().toLongLong(), -1);
    EXPECT_TRUE(rs.Fields(0).AsBoolean());
    c.Execute("update flash set PicIsLoad = 1 where id = 6");
    // A stored 1 also reads as true, while SwfIsLoad, never set, reads as false.
    EXPECT_TRUE(c.Execute("select PicIsLoad from flash where id = 6").Fields(0).AsBoolean());
    EXPECT_FALSE(c.Execute("select SwfIsLoad from flash where id = 6").Fields(0).AsBoolean());

    // top 1 gives the first row only.
    rs = c.Execute(
        "select top 1 id from flash where classname = 'Tom''s 冒险' and id < 50 order by id desc");
    // In descending order, ids below 50 start at 49; top 1 keeps only that row.
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Fields(0).AsInteger(), 49);
}

TEST_F(CatalogueTest, FailingStatementNamesSqliteMessageAndStatement) {
    build();
    TCatalogueConnection& c = open();
    try {
        c.Execute("select nosuchcolumn from flash");
        FAIL() << "no error";
    } catch (const ECatalogueError& e) {
        // The message carries both SQLite's own text and the failing statement.
        EXPECT_TRUE(e.message().contains("no such column: nosuchcolumn")) << e.what();
        EXPECT_TRUE(e.message().contains("select nosuchcolumn from flash")) << e.what();
    }
    // A Null where a value is expected is an error naming the column.
    c.Execute("update flash set body = null where id = 1");
    TRecordset rs = c.Execute("select body from flash where id = 1");
    // AsString refuses a Null, while AsStringOrEmpty turns it into an empty string.
    EXPECT_THROW(rs.Fields("body").AsString(), ECatalogueError);
    EXPECT_EQ(rs.Fields("body").AsStringOrEmpty(), QString());
}

TEST_F(CatalogueTest, PagedReadingGivesPageCountAndOnlyThePageRows) {
    build();
    TCatalogueConnection& c = open();
    const QString statement = "select id, flashname, pic, PicIsLoad from flash where classname = " +
                              sql::Text("Tom's 冒险");
    const struct {
        int page, rows, firstId;
    } cases[] = {{1, 50, 1}, {2, 50, 51}, {3, 20, 101}, {4, 0, 0}};
    for (const auto& p : cases) {
        // A fresh data set for each page, so each Open starts from nothing.
        TPagedDataSet ds(c, statement);
        ds.Open(50, p.page);
        EXPECT_EQ(ds.PageCount(), 3);
        EXPECT_EQ(ds.RecordCount(), 120);
        TRecordset& rs = ds.Recordset();
        int rows = 0;
        int first = 0;
        for (; !rs.Eof(); rs.MoveNext(), ++rows)
            first = first ? first : rs.Fields("id").AsInteger();
        EXPECT_EQ(rows, p.rows) << "page " << p.page;
        EXPECT_EQ(first, p.firstId) << "page " << p.page;
    }
    TPagedDataSet empty(c, "select id from flash where classname = 'none'");
    empty.Open(50, 1);
    EXPECT_EQ(empty.PageCount(), 0);
    EXPECT_TRUE(empty.Recordset().Eof());
}

TEST_F(CatalogueTest, ConfigLoadsNullTextsAsEmptyAndSavesTheExactStatement) {
    fixtures::ConfigRow row;
    row.skinId = 5;
    row.autoDownload = true;
    row.updateHint = true;
    row.updateIsDownload = true;
    build(&row);
    TCatalogueConnection& c = open();
    TConfig config;
    ASSERT_TRUE(LoadConfigRecord(c, config));
    EXPECT_EQ(config.SkinId, 5);
    EXPECT_TRUE(config.AutoDownload);
    EXPECT_TRUE(config.UpdateHint);
    EXPECT_TRUE(config.UpdateIsDownload);
    EXPECT_FALSE(config.UpdateIsSetup);
    EXPECT_EQ(config.UpdateInfo, QString());
    EXPECT_EQ(config.UpdateFileList, QString());

    TConfig zero;
    // Only these six columns are written. The rest of the row, such as UpdateIsDownload, is
    // untouched, as the reload below shows.
    EXPECT_EQ(SaveConfigStatement(zero),
              "update [config] set SkinId = 0, ClientAutoUpdate = 0, GameAutoUpdate = 0, "
              "AutoDownload = 0, UpdateHint = 0, SwfAssign = 0");

    config.SkinId = 2;
    config.AutoDownload = false;
    config.SwfAssign = true;
    config.UpdateIsDownload = false;  // not written by saving
    SaveConfigRecord(c, config);
    TConfig again;
    ASSERT_TRUE(LoadConfigRecord(c, again));
    EXPECT_EQ(again.SkinId, 2);
    EXPECT_FALSE(again.AutoDownload);
    EXPECT_TRUE(again.SwfAssign);
    EXPECT_TRUE(again.UpdateIsDownload);
    // A saved true is stored as -1, like every other Yes/No value.
    EXPECT_EQ(c.Execute("select SwfAssign from config").Fields(0).Value().toLongLong(), -1);
}

TEST_F(CatalogueTest, ConfigWithoutRowsLeavesTheRecordAsItWas) {
    build();
    TConfig config;
    config.SkinId = 3;
    // With no config row, loading reports false and leaves the record as it was.
    EXPECT_FALSE(LoadConfigRecord(open(), config));
    EXPECT_EQ(config.SkinId, 3);
}

TEST_F(CatalogueTest, StatementsOfManyThreadsNeverOverlap) {
    build();
    TCatalogueConnection& c = open();
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            try {
                for (int i = 1; i <= 60; ++i) {
                    // (t·60 + i) runs over 1…480 across the eight threads, so the id covers all
                    // 120 values. For example, t=1, i=59 gives 120, and t=1, i=60 wraps to 1. This
                    // is why the final count is 120.
                    const int id = (t * 60 + i) % 120 + 1;
                    c.Execute("update flash set PicIsLoad = true where id = " + sql::Number(id));
                    TPagedDataSet ds(c, "select id from flash where classname = 'Tom''s 冒险'");
                    // Pages cycle 2, 3, 1. The page count must read 3 whatever another thread is
                    // doing.
                    ds.Open(50, 1 + i % 3);
                    if (ds.PageCount() != 3)
                        ++failures;
                }
            } catch (const std::exception&) {
                ++failures;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(c.Execute("select count(*) from flash where PicIsLoad = true").Fields(0).AsInteger(),
              120);
}

}  // namespace
