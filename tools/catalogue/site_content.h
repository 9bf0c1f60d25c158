#pragma once
// The demo game site's files: the thumbnails, the movies and the pages the program shows.

#include <QImage>
#include <QString>

#include "tools/catalogue/demo_catalogue.h"

namespace demo {

// A thumbnail: the game's colour and its id. `flat` draws without anti-aliasing and
// gradients, with few colours, as GIF thumbnails are.
QImage drawThumbnail(const DemoGame& game, bool flat);

// The update file the demo site offers, and the version document naming it with a version.
inline constexpr char kUpdateFileName[] = "joyparlor-update.bin";
QByteArray UpdateDocument(const QString& version);

// Writes flashpic/, flashfile/, the pages and joyparlor/ under siteDir; throws
// std::runtime_error naming the file that cannot be written.
void writeSite(const QString& siteDir, const DemoCatalogue& catalogue);

}  // namespace demo
