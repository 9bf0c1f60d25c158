#pragma once
// Names that come from the catalogue or the site (a thumbnail's or a game's file name, an
// update file) are used as file names only when they stay inside their folder.

#include <QString>

namespace platform {

// A plain file name: not empty, no path separator ("/" or "\"), no drive colon, not "." or
// "..", no control character.
bool IsPlainFileName(const QString& name);

// A relative path that names a file inside its folder, perhaps in a sub-folder: not empty, not
// absolute, no drive colon, no control character, and no ".." that climbs above the folder
// ("/" and "\" both separate).
bool IsFileInsideFolder(const QString& name);

}  // namespace platform
