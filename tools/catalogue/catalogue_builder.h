#pragma once
// Writes catalogue files for the demo, the tests and the benchmarks: a new SQLite file with
// the catalogue's tables, filled row by row through prepared statements.

#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace fixtures {

struct Category {
    int id = 0;
    std::string name;
    int parentId = 0;  // 0 for a first-level category
};

struct Game {
    int id = 0;
    std::string flashname;
    std::string classname;
    std::string pic;
    std::string flashurl;
    std::optional<std::string> body;
    bool picIsLoad = false;
    bool swfIsLoad = false;
    bool collection = false;
    int hits = 0;
};

struct ConfigRow {
    int skinId = 0;
    bool clientAutoUpdate = true;
    bool gameAutoUpdate = true;
    bool autoDownload = true;
    bool updateHint = false;
    bool swfAssign = false;
    std::optional<std::string> updateInfo;
    std::optional<std::string> updateFileList;
    bool updateIsDownload = false;
    bool updateIsSetup = false;
};

class CatalogueBuilder final {
  public:
    // Creates the file with the catalogue's tables; an existing file is replaced.
    explicit CatalogueBuilder(const std::string& path);
    ~CatalogueBuilder();
    CatalogueBuilder(const CatalogueBuilder&) = delete;
    CatalogueBuilder& operator=(const CatalogueBuilder&) = delete;

    void addCategory(const Category& category);
    void addGame(const Game& game);
    void addConfig(const ConfigRow& config);
    // Runs any statement on the file (for fixtures that need a special shape).
    void exec(const std::string& sql);

    // Bulk loading: rows added between the two go in one transaction.
    void begin();
    void commit();

  private:
    sqlite3_stmt* prepare(const char* sql);
    void step(sqlite3_stmt* statement);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* insertCategory_ = nullptr;
    sqlite3_stmt* insertGame_ = nullptr;
};

}  // namespace fixtures
