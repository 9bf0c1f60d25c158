#pragma once
// Makes this program the opener of .swf files on a freedesktop desktop. Everything lives in the
// user's own folders, read from the environment at each call:
//   $XDG_DATA_HOME/mime/packages/joyparlor-swf.xml         the Flash type with the *.swf glob,
//                                                           only when no folder gives *.swf a type
//   $XDG_DATA_HOME/icons/hicolor/128x128/apps/joyparlor.png the program's icon
//   $XDG_DATA_HOME/applications/joyparlor.desktop           how the program opens a file
//   $XDG_CONFIG_HOME/mimeapps.list                          the program as the Flash type's default
// $XDG_DATA_HOME defaults to ~/.local/share, $XDG_CONFIG_HOME to ~/.config and $XDG_DATA_DIRS
// to /usr/local/share:/usr/share. Nothing here reports an error to the user: a step that fails
// ends the work or is skipped.

#include <QString>
#include <QStringList>

class TSysCommon {
  public:
    // Makes the program at programPath the opener of .swf files: gives *.swf the Flash type when
    // no folder gives it one, installs the icon, writes the desktop entry and makes it the Flash
    // type's default application. When *.swf belongs to another type, writes nothing. Returns
    // whether the desktop entry and the default were written.
    static bool AssignSwfFile(const QString& programPath);

    // Only when our desktop entry exists: with an empty text, takes away the Flash type's default
    // application, whichever program it names, and our added association; with a text, makes
    // that text (a desktop id) the Flash type's default instead. The icon, the desktop entry and
    // the type stay.
    static void UnassignSwfFile(const QString& text);
};

// The program's icon, 128 × 128, as a Qt resource path: the desktop's icon for the program and
// its windows.
QString ProgramIconPath();

// The MIME type a glob belongs to, from the mime/globs2 files ("weight:type:glob[:flags]"
// lines) of the data folders given most important first: the first folder that gives the glob
// a type decides, and within a folder the highest weight wins (the earlier line on a tie). A
// glob matches whatever its case unless its flags hold "cs". A type's "__NOGLOBS__" line hides
// that type's globs in the folders after it. Empty when no folder gives the glob a type.
QString GlobMimeType(const QString& glob, const QStringList& dataDirs);
