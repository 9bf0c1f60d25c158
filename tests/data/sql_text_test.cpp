// Statement composing and the Jet-to-SQLite translation.
#include <gtest/gtest.h>

#include "data/catalogue_error.h"
#include "data/jet_dialect.h"
#include "data/sql_compose.h"

namespace {

// Each pair is Jet input and the SQLite text expected from it. TOP n becomes a trailing limit n,
// and a trailing semicolon is dropped, as the third pair shows. True becomes -1 and false 0 in
// either letter case. Bracketed names, quoted literals (including doubled quotes) and words that
// only contain a keyword pass through unchanged.
TEST(JetDialect, TranslatesOnlyWhatSqliteReadsDifferently) {
    const struct {
        const char* jet;
        const char* sqlite;
    } cases[] = {
        {"select top 1 * from config", "select * from config limit 1"},
        {"SELECT TOP 1 UpdateFileList FROM config", "SELECT UpdateFileList FROM config limit 1"},
        {"select top 1 id from flash where id < 5 order by id desc;",
         "select id from flash where id < 5 order by id desc limit 1"},
        {"select count(id) from flash where Collection = true",
         "select count(id) from flash where Collection = -1"},
        {"update flash set Collection = FALSE where id = 3",
         "update flash set Collection = 0 where id = 3"},
        {"update [config] set SkinId = 0", "update [config] set SkinId = 0"},
        // Text inside literals and names is left alone, quotes doubled or not.
        {"select * from flash where flashname like '%top 1 true%'",
         "select * from flash where flashname like '%top 1 true%'"},
        {"select * from class where name = 'it''s true'",
         "select * from class where name = 'it''s true'"},
        {"select [true] from flash", "select [true] from flash"},
        // Words that merely contain the keywords stay.
        {"select TrueName, topic from t", "select TrueName, topic from t"},
    };
    // The Jet text is streamed after a failure, so the message names the case that broke.
    for (const auto& c : cases)
        EXPECT_EQ(sql::TranslateJet(c.jet), c.sqlite) << c.jet;
}

TEST(SqlCompose, TextIsQuotedWithQuotesDoubled) {
    EXPECT_EQ(sql::Text(QStringLiteral("动作")), QStringLiteral("'动作'"));
    EXPECT_EQ(sql::Text(QStringLiteral("Tom's")), QStringLiteral("'Tom''s'"));
    // The injection text stays one literal: its leading quote is doubled, so it cannot close the
    // string early and start a new statement.
    EXPECT_EQ(sql::Text(QStringLiteral("'; drop table flash; --")),
              QStringLiteral("'''; drop table flash; --'"));
    // A null string still yields an empty quoted literal, so a composed statement keeps its value
    // slot.
    EXPECT_EQ(sql::Text(QString()), QStringLiteral("''"));
}

TEST(SqlCompose, NumbersMustBeWholeNumbers) {
    // Surrounding spaces are trimmed. Anything that is not a plain decimal whole number throws
    // ECatalogueError: empty or blank text, hex, decimals and trailing words.
    EXPECT_EQ(sql::Number(QStringLiteral("123")), QStringLiteral("123"));
    EXPECT_EQ(sql::Number(QStringLiteral(" 42 ")), QStringLiteral("42"));
    EXPECT_EQ(sql::Number(qint64(-7)), QStringLiteral("-7"));
    for (const char* bad : {"", "12a", "1 or 1=1", "0x10", "1.5", "  "})
        EXPECT_THROW(sql::Number(QString::fromLatin1(bad)), ECatalogueError) << bad;

    // Unlike Number, IsDigits accepts only unsigned digits; surrounding spaces are tolerated,
    // while a sign, inner spaces and empty or blank text give false.
    EXPECT_TRUE(sql::IsDigits(QStringLiteral(" 123 ")));
    for (const char* bad : {"", " ", "-1", "12a", "1 2"})
        EXPECT_FALSE(sql::IsDigits(QString::fromLatin1(bad))) << bad;
}

}  // namespace
