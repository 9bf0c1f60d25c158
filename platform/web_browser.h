#pragma once
// The browser control of the main window: shows the game site's pages and asks the program
// before every navigation, so that game links ("joyparlor:%20123") start a game instead.

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QWebEnginePage;
class QWebEngineView;

class TWebBrowser final : public QWidget {
    Q_OBJECT

  public:
    // Asked before every navigation of the main frame with its address, fully percent-encoded
    // as it arrives ("joyparlor:%20123", "http://127.0.0.1:8765/tuijie.asp"); setting cancel
    // stops the navigation.
    using BeforeNavigate = std::function<void(const QString& url, bool& cancel)>;

    explicit TWebBrowser(QWidget* parent = nullptr);
    ~TWebBrowser() override;

    // Starts loading the address and returns at once.
    void Navigate(const QString& url);
    // The address of the page shown now, fully percent-encoded; empty before the first page.
    QString LocationURL() const;

    void setOnBeforeNavigate2(BeforeNavigate handler);

    QWebEngineView* view() const { return view_; }
    QWebEnginePage* page() const { return page_; }

  Q_SIGNALS:
    void loadFinished(bool ok);

  private:
    bool beforeNavigate(const QUrl& url);
    void gameLinkClicked(const QString& link);

    QWebEngineView* view_ = nullptr;
    QWebEnginePage* page_ = nullptr;
    BeforeNavigate onBeforeNavigate2_;
    int handlerDepth_ = 0;  // > 0 while onBeforeNavigate2_ runs
    QUrl followed_;         // a clicked game link nobody cancelled, on its way
};
