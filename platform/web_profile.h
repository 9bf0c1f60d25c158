#pragma once
// The web engine set-up shared by the browser and Flash controls.

class QWebEngineProfile;

namespace platform {

// Registers the "joyparlor" scheme of the site's game links. Must run before the
// QApplication is created.
void RegisterUrlSchemes();

// The program's one persistent, named profile (game saves and cookies survive a restart).
QWebEngineProfile* SharedWebProfile();

}  // namespace platform
