/*
 * Creates a new SQLite catalogue file, runs the schema on it, and keeps two prepared inserts that
 * are reused for every category and game row. Each add method binds its parameters in column order
 * and then calls step(), which runs the statement and makes it ready for the next row. The
 * configuration row uses its own short-lived statement. Every SQLite failure becomes a
 * std::runtime_error carrying SQLite's message. begin() and commit() wrap bulk loads, and the
 * destructor finalizes the statements before it closes the file.
 */
#include "tools/catalogue/catalogue_builder.h"

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

#include "tools/catalogue/catalogue_schema.h"

namespace fixtures {
namespace {

constexpr int kTrue = -1;

// Maps a bool to the catalogue's Yes/No encoding: true gives -1 and false gives 0.
int yesNo(bool value) {
    return value ? kTrue : 0;
}

// An empty optional binds SQL NULL, so the row gets NULL rather than ''. SQLITE_TRANSIENT makes
// SQLite copy the bytes, so temporaries such as the std::to_string result in addCategory can die
// right after the bind.
void bindText(sqlite3_stmt* statement, int index, const std::optional<std::string>& text) {
    if (text)
        sqlite3_bind_text(statement, index, text->c_str(), int(text->size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(statement, index);
}

}  // namespace

CatalogueBuilder::CatalogueBuilder(const std::string& path) {
    // The old file is deleted first so the schema's CREATE TABLE statements cannot fail on
    // existing tables; the result is ignored, so a path with no file is fine.
    std::remove(path.c_str());
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // db_ stays null only when SQLite could not allocate a handle; otherwise the handle holds
        // the error text and must still be closed.
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("cannot create catalogue " + path + ": " + message);
    }
    // The schema must exist before the inserts are prepared, because preparing compiles against
    // the tables and fails for a missing one.
    exec(kCatalogueSchema);
    insertCategory_ = prepare("insert into class (id, name, classid) values (?, ?, ?)");
    insertGame_ = prepare(
        "insert into flash (id, flashname, classname, pic, PicIsLoad, flashurl, body, SwfIsLoad,"
        " Collection, hits) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
}

// Statements are finalized before the connection is closed; finalizing a null statement does
// nothing.
CatalogueBuilder::~CatalogueBuilder() {
    sqlite3_finalize(insertCategory_);
    sqlite3_finalize(insertGame_);
    sqlite3_close(db_);
}

sqlite3_stmt* CatalogueBuilder::prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("cannot prepare ") + sql + ": " + sqlite3_errmsg(db_));
    return statement;
}

// Reset and clear_bindings run before rc is checked, so the statement is reusable even after a
// failed row. Clearing sets every parameter back to NULL, so no value carries over into the next
// row.
void CatalogueBuilder::step(sqlite3_stmt* statement) {
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(std::string("cannot write catalogue row: ") + sqlite3_errmsg(db_));
}

// The parent id is written as text into classid: parentId 3 becomes '3', and a first-level
// category gets '0', the column's default.
void CatalogueBuilder::addCategory(const Category& category) {
    sqlite3_bind_int(insertCategory_, 1, category.id);
    bindText(insertCategory_, 2, category.name);
    bindText(insertCategory_, 3, std::to_string(category.parentId));
    step(insertCategory_);
}

// The bind indexes follow the placeholder order of insertGame_, which is not the field order of
// Game.
void CatalogueBuilder::addGame(const Game& game) {
    sqlite3_stmt* s = insertGame_;
    sqlite3_bind_int(s, 1, game.id);
    bindText(s, 2, game.flashname);
    bindText(s, 3, game.classname);
    bindText(s, 4, game.pic);
    sqlite3_bind_int(s, 5, yesNo(game.picIsLoad));
    bindText(s, 6, game.flashurl);
    bindText(s, 7, game.body);
    sqlite3_bind_int(s, 8, yesNo(game.swfIsLoad));
    sqlite3_bind_int(s, 9, yesNo(game.collection));
    sqlite3_bind_int(s, 10, game.hits);
    step(s);
}

// The statement is prepared per call and finalized on both the success and the exception path,
// because step() throws on failure.
void CatalogueBuilder::addConfig(const ConfigRow& config) {
    sqlite3_stmt* s = prepare(
        "insert into config (SkinId, ClientAutoUpdate, GameAutoUpdate, AutoDownload, UpdateHint,"
        " SwfAssign, UpdateInfo, UpdateFileList, UpdateIsDownload, UpdateIsSetup)"
        " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    sqlite3_bind_int(s, 1, config.skinId);
    sqlite3_bind_int(s, 2, yesNo(config.clientAutoUpdate));
    sqlite3_bind_int(s, 3, yesNo(config.gameAutoUpdate));
    sqlite3_bind_int(s, 4, yesNo(config.autoDownload));
    sqlite3_bind_int(s, 5, yesNo(config.updateHint));
    sqlite3_bind_int(s, 6, yesNo(config.swfAssign));
    bindText(s, 7, config.updateInfo);
    bindText(s, 8, config.updateFileList);
    sqlite3_bind_int(s, 9, yesNo(config.updateIsDownload));
    sqlite3_bind_int(s, 10, yesNo(config.updateIsSetup));
    try {
        step(s);
    } catch (...) {
        sqlite3_finalize(s);
        throw;
    }
    sqlite3_finalize(s);
}

// sqlite3_exec runs every statement in the string, which is how the whole schema goes in with one
// call. SQLite's error text is freed before the throw.
void CatalogueBuilder::exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("catalogue statement failed: " + message + " in: " + sql);
    }
}

void CatalogueBuilder::begin() {
    exec("begin");
}
void CatalogueBuilder::commit() {
    exec("commit");
}

}  // namespace fixtures
