/*
 * Opens a SQLite catalogue file and runs statements on it, returning whole result sets held in
 * memory. Open checks the file's header and its three tables before it keeps the handle, and turns
 * each failure into an ECatalogueOpenError whose message says what the file is. Execute and
 * ExecutePage first translate the statement from the Jet dialect, then run it under the
 * connection's lock through query, which reads every row into a TRecordset. ExecutePage also
 * counts the full result and wraps the statement in limit and offset. A failure to prepare or step
 * throws ECatalogueError with SQLite's message and the statement.
 */
#include "data/catalogue_connection.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/catalogue_error.h"
#include "data/jet_dialect.h"

namespace {

// What the first bytes of a file say it is, for the message when it is no SQLite catalogue.
QString describeForeignFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取该文件（%1）").arg(file.errorString());
    const QByteArray head = file.read(32);
    if (head.isEmpty())
        return QStringLiteral("该文件是空的");
    // Access files carry their format name from byte 4 on, so the message can say the file is an
    // Access database and not SQLite.
    if (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 17) == "Standard ACE DB")
        return QStringLiteral("该文件是 Microsoft Access 数据库");
    return QStringLiteral("该文件不是 SQLite 数据库");
}

QString openError(const QString& path, const QString& finding) {
    return QStringLiteral("无法打开游戏目录 %1：%2，本程序只能打开 SQLite 格式的游戏目录。")
        .arg(QDir::toNativeSeparators(path), finding);
}

}  // namespace

TCatalogueConnection::~TCatalogueConnection() {
    // sqlite3_close accepts a null handle, so a connection that was never opened closes with no
    // effect.
    sqlite3_close(db_);
}

void TCatalogueConnection::Open(const QString& path) {
    // The lock covers the whole open, so no query runs against a handle that is only partly set
    // up.
    std::lock_guard guard(lock_);
    // A second Open throws and leaves the handle it already has.
    if (db_)
        throw ECatalogueError(QStringLiteral("the catalogue is open already"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ECatalogueOpenError(
            openError(path, QStringLiteral("无法读取该文件（%1）").arg(file.errorString())));
    // Every SQLite 3 file starts with this 16-byte header, the closing null included; anything
    // else gets a message naming what the file seems to be.
    if (file.read(16) != QByteArray("SQLite format 3\0", 16))
        throw ECatalogueOpenError(openError(path, describeForeignFile(path)));
    file.close();

    sqlite3* db = nullptr;
    const QByteArray native = QFile::encodeName(path);
    // Without SQLITE_OPEN_CREATE no new file is made; FULLMUTEX puts SQLite in serialized mode, so
    // the handle may be used from several threads.
    const int rc = sqlite3_open_v2(native.constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // On failure sqlite3_open_v2 may or may not give a handle; the message comes from the
        // handle when there is one, else from the result code.
        const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        throw ECatalogueOpenError(openError(path, message));
    }
    // A statement waits up to 5 seconds for another connection's lock before it fails as busy.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_extended_result_codes(db, 1);

    // The three tables must be there; a foreign SQLite file is said to be one.
    sqlite3_stmt* statement = nullptr;
    int tables = -1;
    // Counts tables or views named flash, class or config in any letter case; a file with only
    // flash and class gives 2 and is refused.
    if (sqlite3_prepare_v2(db,
                           "select count(*) from sqlite_master where type in ('table', 'view')"
                           " and lower(name) in ('flash', 'class', 'config')",
                           -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        tables = sqlite3_column_int(statement, 0);
    // Read before finalize, so it holds the message of a failed prepare or step.
    const QString failure = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    if (tables != 3) {
        sqlite3_close(db);
        // tables stays -1 when the count itself failed, and SQLite's message is then shown instead
        // of the text about missing tables.
        throw ECatalogueOpenError(openError(
            path, tables < 0 ? failure
                             : QStringLiteral(
                                   "该 SQLite 文件缺少游戏目录的数据表（flash、class、config）")));
    }
    // The handle is kept only after every check has passed; each earlier throw closes it first.
    db_ = db;
    path_ = QFileInfo(path).absoluteFilePath();
}

void TCatalogueConnection::fail(const std::string& sql) const {
    throw ECatalogueError(
        QStringLiteral("目录语句执行失败：%1\n语句：%2")
            .arg(QString::fromUtf8(sqlite3_errmsg(db_)), QString::fromStdString(sql)));
}

TRecordset TCatalogueConnection::query(const std::string& sql, int totalRecords) {
    if (!db_)
        throw ECatalogueError(QStringLiteral("the catalogue is not open"));
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    // A prepare error throws through fail; only the first statement of the text is run, and the
    // tail is not read.
    if (sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &statement, &tail) != SQLITE_OK)
        fail(sql);
    // From here the statement is finalised on every exit, including a throw from fail while
    // stepping.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owner(statement, sqlite3_finalize);
    if (!statement)  // only blanks or a comment
        return TRecordset();

    const int columnCount = sqlite3_column_count(statement);
    QStringList columns;
    for (int c = 0; c < columnCount; ++c)
        columns << QString::fromUtf8(sqlite3_column_name(statement, c));

    std::vector<TRecordset::Row> rows;
    for (;;) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            fail(sql);
        TRecordset::Row row;
        row.reserve(size_t(columnCount));
        for (int c = 0; c < columnCount; ++c) {
            // Each value keeps the storage type SQLite gives it in that row: integer as qlonglong,
            // real as double, text from UTF-8, blob as QByteArray, NULL as an empty value.
            switch (sqlite3_column_type(statement, c)) {
                case SQLITE_INTEGER:
                    row.emplace_back(qlonglong(sqlite3_column_int64(statement, c)));
                    break;
                case SQLITE_FLOAT:
                    row.emplace_back(sqlite3_column_double(statement, c));
                    break;
                case SQLITE_TEXT:
                    row.emplace_back(QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(statement, c)),
                        sqlite3_column_bytes(statement, c)));
                    break;
                case SQLITE_BLOB:
                    row.emplace_back(
                        QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, c)),
                                   sqlite3_column_bytes(statement, c)));
                    break;
                default:
                    row.emplace_back();
            }
        }
        rows.push_back(std::move(row));
    }
    // totalRecords is -1 from Execute and the count of the whole result from ExecutePage.
    return TRecordset(std::move(columns), std::move(rows), totalRecords);
}

TRecordset TCatalogueConnection::Execute(const QString& statement) {
    // The translation is done before the lock is taken, so the lock covers only the SQLite work.
    const std::string sql = sql::TranslateJet(statement.toStdString());
    std::lock_guard guard(lock_);
    return query(sql, -1);
}

TRecordset TCatalogueConnection::ExecutePage(const QString& statement, int pageSize, int page) {
    if (pageSize <= 0 || page <= 0)
        throw ECatalogueError(
            QStringLiteral("page %1 of %2 rows does not exist").arg(page).arg(pageSize));
    const std::string sql = sql::TranslateJet(statement.toStdString());
    // The offset is computed in 64 bits, and page 3 of 50 rows gives (3 − 1) × 50 = 100.
    const std::string offset = std::to_string(qint64(page - 1) * pageSize);
    std::lock_guard guard(lock_);
    // The count and the page are both read under one lock, so no other statement on this
    // connection runs between them.
    TRecordset count = query("select count(*) from (" + sql + ")", -1);
    // A count that returns no row gives a total of 0.
    const int total = count.Eof() ? 0 : count.Fields(0).AsInteger();
    return query(
        "select * from (" + sql + ") limit " + std::to_string(pageSize) + " offset " + offset,
        total);
}
