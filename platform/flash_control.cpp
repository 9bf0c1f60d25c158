/*
 * Hosts the Flash player as a web page inside a widget and drives it by running script calls on
 * that page. Calls made before the host page has loaded wait in a queue and run in order once it
 * has. If the page's process crashes, the page is reloaded and the current movie's load call is
 * queued again, but only once per movie. State is requested asynchronously and delivered through a
 * callback.
 */
#include "platform/flash_control.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantMap>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "platform/app_dir.h"
#include "platform/web_profile.h"

namespace {

const QString kStandbyMovie = QStringLiteral("brimlow.swf");

// A JavaScript string literal holding the text, however it is spelled.
QString JsString(const QString& text) {
    // Encoding a one-element JSON array and cutting off the brackets gives a quoted, escaped
    // string that is also valid script.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Ruffle answers a file that is no movie at all (say, a site's error page saved in the game
// cache) with an error page of its own; such a file shows nothing, like a missing one.
bool IsMovieFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The first three bytes must be one of the signatures a movie file begins with; a shorter or
    // unreadable file fails the check.
    const QByteArray signature = file.read(3);
    return signature == "FWS" || signature == "CWS" || signature == "ZWS";
}

QString ResolveMoviePath(const QString& path) {
    // Only the stand-by movie's bare name resolves to the program folder; any other path is taken
    // relative to the current directory.
    if (path == kStandbyMovie)
        return platform::AppDir() + kStandbyMovie;
    return QDir::current().absoluteFilePath(path);
}

}  // namespace

namespace platform {

// The host page stays: the player's movies must not navigate it away (getURL to "_self").
class PlayerPage final : public QWebEnginePage {
  public:
    using QWebEnginePage::QWebEnginePage;

    void loadHost(const QUrl& host) {
        host_ = host;
        load(host);
    }

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        // Navigation inside frames of the page and reloads of the host itself go through; every
        // other main-frame navigation is refused.
        if (!isMainFrame || url == host_)
            return true;
        qWarning("The Flash player keeps its page: not opening %s", url.toEncoded().constData());
        return false;
    }

  private:
    QUrl host_;
};

}  // namespace platform

TShockwaveFlash::TShockwaveFlash(QWidget* parent) : QWidget(parent) {
    view_ = new QWebEngineView(this);
    page_ = new platform::PlayerPage(platform::SharedWebProfile(), view_);
    page_->setBackgroundColor(Qt::black);
    view_->setPage(page_);
    // Ruffle shows its own menu on a right click.
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    setFocusProxy(view_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    connect(page_, &QWebEnginePage::loadFinished, this, &TShockwaveFlash::hostPageLoaded);
    connect(page_, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status == QWebEnginePage::NormalTerminationStatus)
                    return;
                qWarning("The Flash player's web process ended (%d); restarting it",
                         static_cast<int>(status));
                // Queued calls belonged to the lost page and are dropped; only the movie load call
                // is carried over.
                pending_.clear();
                // Once per movie: a movie that brings the player down again stays away.
                if (!movieCall_.isEmpty() && !movieReplayed_) {
                    pending_.append(movieCall_);
                    movieReplayed_ = true;
                }
                loadHostPage();
            });
    loadHostPage();
}

TShockwaveFlash::~TShockwaveFlash() = default;

void TShockwaveFlash::setMovie(const QString& path) {
    movie_ = path;
    // A newly set movie may be replayed once more after a crash.
    movieReplayed_ = false;
    const QString file = ResolveMoviePath(path);
    if (IsMovieFile(file)) {
        const QString url = QString::fromLatin1(QUrl::fromLocalFile(file).toEncoded());
        movieCall_ = QStringLiteral("joyparlorLoad(%1)").arg(JsString(url));
    } else {
        movieCall_.clear();
    }
    // A file that is not a movie unloads the current one, so it shows nothing, just as a missing
    // file does.
    run(movieCall_.isEmpty() ? QStringLiteral("joyparlorUnload()") : movieCall_);
}

void TShockwaveFlash::Play() {
    run(QStringLiteral("joyparlorResume()"));
}

void TShockwaveFlash::Stop() {
    run(QStringLiteral("joyparlorPause()"));
}

void TShockwaveFlash::queryState(const std::function<void(const State&)>& callback) {
    if (!ready_) {
        // Before the page is ready, the callback still gets a call, with an empty state, from the
        // event loop and never during this call.
        QTimer::singleShot(0, this, [callback] { callback(State{}); });
        return;
    }
    page_->runJavaScript(QStringLiteral("joyparlorState()"), [callback](const QVariant& result) {
        const QVariantMap map = result.toMap();
        State state;
        state.loaded = map.value(QStringLiteral("loaded")).toBool();
        state.playing = map.value(QStringLiteral("playing")).toBool();
        state.url = map.value(QStringLiteral("url")).toString();
        callback(state);
    });
}

void TShockwaveFlash::loadHostPage() {
    // Calls made while the host page loads are queued rather than run on the page being replaced.
    ready_ = false;
    const QString host =
        QFileInfo(platform::RuffleDir() + QStringLiteral("player.html")).absoluteFilePath();
    page_->loadHost(QUrl::fromLocalFile(host));
}

void TShockwaveFlash::hostPageLoaded(bool ok) {
    if (!ok) {
        qWarning("The Flash player's host page did not load from %s",
                 qPrintable(page_->url().toString()));
        // ready_ stays false, so queued calls remain queued; they run only if a later load
        // succeeds.
        return;
    }
    ready_ = true;
    // Taking the list out leaves the queue empty for any calls made afterwards.
    const QStringList calls = std::exchange(pending_, {});
    for (const QString& call : calls)
        page_->runJavaScript(call);
}

void TShockwaveFlash::run(const QString& script) {
    if (ready_)
        page_->runJavaScript(script);
    else
        pending_.append(script);
}
