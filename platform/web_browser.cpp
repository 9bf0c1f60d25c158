#include "platform/web_browser.h"

#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <utility>

#include "platform/web_profile.h"

namespace {

// The web engine lower-cases a link's scheme before the program sees it, so a click on a game
// link is taken in the page itself: the link's address as written goes to the program, and the
// engine does not follow it.
const char kGameLinkMarker[] = "\x01joyparlor-link\x01";
const char kGameLinkScript[] = R"(
document.addEventListener('click', function (event) {
    if (event.button !== 0 || event.defaultPrevented) return;
    var link = event.target && event.target.closest ? event.target.closest('a[href]') : null;
    if (!link) return;
    var href = link.getAttribute('href');
    if (!/^\s*joyparlor:/i.test(href)) return;
    event.preventDefault();
    console.log('\x01joyparlor-link\x01' + href);
}, true);
)";

// Hands every main-frame navigation to the browser control before it starts, and the game
// links clicked in the page.
class BrowserPage final : public QWebEnginePage {
  public:
    BrowserPage(std::function<bool(const QUrl&)> accept,
                std::function<void(const QString&)> gameLink, QObject* parent)
        : QWebEnginePage(platform::SharedWebProfile(), parent),
          accept_(std::move(accept)),
          gameLink_(std::move(gameLink)) {
        QWebEngineScript script;
        script.setName(QStringLiteral("joyparlor-game-links"));
        script.setSourceCode(QString::fromUtf8(kGameLinkScript));
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(false);
        scripts().insert(script);
    }

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        return !isMainFrame || accept_(url);
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override {
        if (message.startsWith(QLatin1String(kGameLinkMarker)))
            gameLink_(message.mid(qsizetype(sizeof kGameLinkMarker) - 1));
    }

  private:
    std::function<bool(const QUrl&)> accept_;
    std::function<void(const QString&)> gameLink_;
};

}  // namespace

TWebBrowser::TWebBrowser(QWidget* parent) : QWidget(parent) {
    view_ = new QWebEngineView(this);
    page_ = new BrowserPage([this](const QUrl& url) { return beforeNavigate(url); },
                            [this](const QString& link) { gameLinkClicked(link); }, view_);
    view_->setPage(page_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    connect(page_, &QWebEnginePage::loadFinished, this, &TWebBrowser::loadFinished);
}

TWebBrowser::~TWebBrowser() = default;

void TWebBrowser::Navigate(const QString& url) {
    const QUrl target = QUrl::fromUserInput(url);
    if (handlerDepth_ > 0) {
        // Starting a navigation from inside the navigation callback would nest it in the one
        // being decided; start it once that is over.
        QTimer::singleShot(0, page_, [page = page_, target] { page->load(target); });
        return;
    }
    page_->load(target);
}

QString TWebBrowser::LocationURL() const {
    // The last committed address: a navigation still loading, cancelled or refused leaves it.
    const QWebEngineHistoryItem item = page_->history()->currentItem();
    if (!item.isValid())
        return {};
    return QString::fromLatin1(item.url().toEncoded());
}

void TWebBrowser::setOnBeforeNavigate2(BeforeNavigate handler) {
    onBeforeNavigate2_ = std::move(handler);
}

void TWebBrowser::gameLinkClicked(const QString& link) {
    // Asked with the address as the page wrote it; a link nobody cancels is followed, and then
    // asked again as the engine spells it.
    const QString address = link.trimmed();
    bool cancel = false;
    if (onBeforeNavigate2_) {
        ++handlerDepth_;
        onBeforeNavigate2_(address, cancel);
        --handlerDepth_;
    }
    if (cancel)
        return;
    // Followed as any browser would; the engine then reports it with its scheme lower-cased,
    // which must not make it a game link after all.
    followed_ = QUrl(address);
    QTimer::singleShot(0, page_, [page = page_, url = followed_] { page->load(url); });
}

bool TWebBrowser::beforeNavigate(const QUrl& url) {
    if (!followed_.isEmpty() && url == followed_) {
        followed_.clear();
        return true;
    }
    if (!onBeforeNavigate2_)
        return true;
    bool cancel = false;
    ++handlerDepth_;
    onBeforeNavigate2_(QString::fromLatin1(url.toEncoded()), cancel);
    --handlerDepth_;
    return !cancel;
}
