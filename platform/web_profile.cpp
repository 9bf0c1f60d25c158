#include "platform/web_profile.h"

#include <QCoreApplication>
#include <QThread>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace platform {
namespace {

const QByteArray kGameScheme = QByteArrayLiteral("joyparlor");

// Game links never load anything: the browser control hands them to the program and cancels
// the navigation. One that gets through (a link the program did not take) is aborted, so the
// page that held it stays.
class GameLinkHandler final : public QWebEngineUrlSchemeHandler {
  public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob* job) override {
        job->fail(QWebEngineUrlRequestJob::RequestAborted);  // the page stays as it was
    }
};

}  // namespace

void RegisterUrlSchemes() {
    // "joyparlor:%20123" has no host: Path syntax. No LocalScheme flag, which would make the
    // web engine refuse links to it from the site's http pages.
    QWebEngineUrlScheme scheme(kGameScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QWebEngineProfile* SharedWebProfile() {
    Q_ASSERT(QCoreApplication::instance() != nullptr);
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    static QWebEngineProfile* profile = nullptr;
    if (profile != nullptr)
        return profile;

    // Owned by the application object, so it outlives every page made on it.
    profile = new QWebEngineProfile(QString::fromLatin1(kGameScheme), QCoreApplication::instance());
    profile->installUrlSchemeHandler(kGameScheme, new GameLinkHandler(profile));

    QWebEngineSettings* settings = profile->settings();
    // The Flash control starts its movie (with sound) without a click.
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    // The player's host page is a local file and fetches Ruffle's wasm and the movie from disk.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    return profile;
}

}  // namespace platform
