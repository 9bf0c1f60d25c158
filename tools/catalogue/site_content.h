#pragma once
// The demo game site's files: the thumbnails, the movies and the pages the program shows.

#include <QImage>
#include <QString>

#include "tools/catalogue/demo_catalogue.h"

namespace demo {

// A thumbnail: the game's colour and its id. `flat` draws without anti-aliasing and
// gradients, with few colours, as GIF thumbnails are.
QImage drawThumbnail(const DemoGame& game, bool flat);

// Writes the site's version document (joyparlor/update/update.xml: GBK text
// "version|file|description") naming the demo update file with that version; throws
// std::runtime_error when it cannot be written.
void writeUpdateDocument(const QString& siteDir, const QString& version);

// Writes flashpic/, flashfile/, the pages and joyparlor/ under siteDir; throws
// std::runtime_error naming the file that cannot be written.
void writeSite(const QString& siteDir, const DemoCatalogue& catalogue);

}  // namespace demo
