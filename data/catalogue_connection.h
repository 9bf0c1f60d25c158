#pragma once
// The one connection to the catalogue file, shared by the window and every worker. A statement
// runs and its rows are copied out under one lock, so statements of different threads never
// overlap; nobody holds the lock while waiting for anything else.

#include <QString>
#include <mutex>

#include "data/recordset.h"

struct sqlite3;

class TCatalogueConnection final {
  public:
    TCatalogueConnection() = default;
    ~TCatalogueConnection();
    TCatalogueConnection(const TCatalogueConnection&) = delete;
    TCatalogueConnection& operator=(const TCatalogueConnection&) = delete;

    // Opens an existing catalogue file. Raises ECatalogueOpenError with a message that says
    // what was found when the file is not an SQLite catalogue with the program's tables.
    void Open(const QString& path);
    bool Connected() const { return db_ != nullptr; }
    QString Path() const { return path_; }

    // Runs a statement (Jet dialect, see jet_dialect.h) and returns its rows, positioned on
    // the first. A failing statement raises ECatalogueError with SQLite's message and the
    // statement.
    TRecordset Execute(const QString& statement);

    // One page of a statement's rows: the rows of page `page` (from 1) of `pageSize` rows,
    // with RecordCount giving the rows of all pages. Reads only that page from the file.
    TRecordset ExecutePage(const QString& statement, int pageSize, int page);

  private:
    TRecordset query(const std::string& sql, int totalRecords);
    [[noreturn]] void fail(const std::string& sql) const;

    sqlite3* db_ = nullptr;
    QString path_;
    std::mutex lock_;
};
