#include "platform/web_browser.h"

#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <utility>

#include "platform/web_profile.h"

namespace {

// Hands every main-frame navigation to the browser control before it starts.
class BrowserPage final : public QWebEnginePage {
  public:
    BrowserPage(std::function<bool(const QUrl&)> accept, QObject* parent)
        : QWebEnginePage(platform::SharedWebProfile(), parent), accept_(std::move(accept)) {}

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        return !isMainFrame || accept_(url);
    }

  private:
    std::function<bool(const QUrl&)> accept_;
};

}  // namespace

TWebBrowser::TWebBrowser(QWidget* parent) : QWidget(parent) {
    view_ = new QWebEngineView(this);
    page_ = new BrowserPage([this](const QUrl& url) { return beforeNavigate(url); }, view_);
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

bool TWebBrowser::beforeNavigate(const QUrl& url) {
    if (!onBeforeNavigate2_)
        return true;
    bool cancel = false;
    ++handlerDepth_;
    onBeforeNavigate2_(QString::fromLatin1(url.toEncoded()), cancel);
    --handlerDepth_;
    return !cancel;
}
