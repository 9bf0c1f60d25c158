/*
 * Holds the schema text that CatalogueBuilder runs on a new file: a flash table of games, a class
 * table of categories and a config table. A game points to its category by name in classname, and
 * class.classid holds the parent's id as text.
 */
#include "tools/catalogue/catalogue_schema.h"

namespace fixtures {

// config has no key. Its three -1 defaults match the three Yes/No fields that ConfigRow sets true
// by default.
const char* const kCatalogueSchema = R"sql(
CREATE TABLE flash (
    id         INTEGER PRIMARY KEY,
    flashname  TEXT NOT NULL DEFAULT '',
    classname  TEXT NOT NULL DEFAULT '',
    pic        TEXT NOT NULL DEFAULT '',
    PicIsLoad  BOOLEAN NOT NULL DEFAULT 0,
    flashurl   TEXT NOT NULL DEFAULT '',
    body       TEXT,
    SwfIsLoad  BOOLEAN NOT NULL DEFAULT 0,
    Collection BOOLEAN NOT NULL DEFAULT 0,
    hits       INTEGER NOT NULL DEFAULT 0
);
-- Serves the page query of a category and the stepping to the previous or next game.
CREATE INDEX flash_classname_id ON flash (classname, id);

CREATE TABLE class (
    id      INTEGER PRIMARY KEY,
    name    TEXT NOT NULL,
    classid TEXT NOT NULL DEFAULT '0'
);
CREATE INDEX class_classid ON class (classid);
CREATE INDEX class_name ON class (name);

CREATE TABLE config (
    SkinId           INTEGER NOT NULL DEFAULT 0,
    ClientAutoUpdate BOOLEAN NOT NULL DEFAULT -1,
    GameAutoUpdate   BOOLEAN NOT NULL DEFAULT -1,
    AutoDownload     BOOLEAN NOT NULL DEFAULT -1,
    UpdateHint       BOOLEAN NOT NULL DEFAULT 0,
    SwfAssign        BOOLEAN NOT NULL DEFAULT 0,
    UpdateInfo       TEXT,
    UpdateFileList   TEXT,
    UpdateIsDownload BOOLEAN NOT NULL DEFAULT 0,
    UpdateIsSetup    BOOLEAN NOT NULL DEFAULT 0
);
)sql";

}  // namespace fixtures
