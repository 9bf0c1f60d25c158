#pragma once
// The data module: the catalogue connection `adoConn`, opened first at start-up on the file
// flash.mdb of the program folder and kept open until the program ends.

#include "data/catalogue_connection.h"

class TMyDM final {
  public:
    TCatalogueConnection adoConn;

    static QString CataloguePath();  // AppDir + "flash.mdb"

    // Opens the catalogue of the program folder. Returns false when the file does not exist
    // (the caller tells the user and ends); raises ECatalogueOpenError when it exists but is no
    // catalogue this program can open.
    bool DataModuleCreate();
};

// The program's data module, set at start-up; workers run their statements on it.
extern TMyDM* MyDM;
