// The browser control against a real loopback site: every main-frame navigation reaches
// OnBeforeNavigate2 with its address as it arrives, and a cancelled one leaves the page shown.
#include <gtest/gtest.h>
#include <httplib.h>

#include <QPoint>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <thread>

#include "platform/web_browser.h"
#include "tests/support/temp_app_dir.h"
#include "tests/support/web_helpers.h"

namespace {

using testing_support::WaitFor;

const char kIndexPage[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>index</title>
<style>a { display: block; width: 300px; height: 40px; margin: 10px; }</style></head>
<body>
<a id="game" href="joyparlor:%20123">game</a>
<a id="upper" href="JOYPARLOR:%20123">game, scheme in capitals</a>
<a id="next" href="/second">next page</a>
<a id="jump" href="/jump">next page through a redirect</a>
</body></html>)";

const char kSecondPage[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>second</title></head><body>second</body></html>)";

// A web site on 127.0.0.1, on a free port, for the life of the object.
class LoopbackSite final {
  public:
    LoopbackSite() {
        server_.Get("/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(kIndexPage, "text/html; charset=utf-8");
        });
        server_.Get("/second", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(kSecondPage, "text/html; charset=utf-8");
        });
        server_.Get("/jump", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/second");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~LoopbackSite() {
        server_.stop();
        thread_.join();
    }

    QString url(const char* path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(QLatin1String(path));
    }

  private:
    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
};

using testing_support::ClickElement;
using testing_support::RunJs;

class WebBrowserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        browser_.resize(800, 600);
        browser_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser_));
        QObject::connect(&browser_, &TWebBrowser::loadFinished, &browser_,
                         [this](bool ok) { loads_.append(ok); });
        browser_.setOnBeforeNavigate2([this](const QString& url, bool& cancel) {
            asked_.append(url);
            cancel = url.startsWith(QLatin1String("joyparlor:")) || refuseHttp_;
        });
    }

    // Loads the site's index page and marks it, so that a reload or another page shows.
    void OpenIndex() {
        loads_.clear();
        browser_.Navigate(site_.url("/"));
        ASSERT_TRUE(WaitFor([&] { return !loads_.isEmpty(); }));
        ASSERT_TRUE(loads_.first());
        RunJs(browser_, QStringLiteral("window.unchanged = 'still here'"));
    }

    bool StillOnMarkedIndex() {
        return browser_.LocationURL() == site_.url("/") &&
               RunJs(browser_, QStringLiteral("window.unchanged + ' ' + location.href")) ==
                   QStringLiteral("still here ") + site_.url("/");
    }

    // Lets a navigation that was cancelled show any effect it wrongly had.
    static void Settle() { QTest::qWait(300); }

    testing_support::TempAppDir appDir_;
    LoopbackSite site_;
    TWebBrowser browser_;
    QStringList asked_;
    QList<bool> loads_;
    bool refuseHttp_ = false;
};

TEST_F(WebBrowserTest, GameLinksReachTheProgramAndAreCancelled) {
    EXPECT_EQ(browser_.LocationURL(), QString());
    OpenIndex();
    EXPECT_EQ(browser_.LocationURL(), site_.url("/"));
    EXPECT_EQ(asked_, QStringList{site_.url("/")});  // the program's own navigation is asked too

    asked_.clear();
    ClickElement(browser_, QStringLiteral("game"));
    ASSERT_TRUE(WaitFor([&] { return !asked_.isEmpty(); }));
    EXPECT_EQ(asked_, QStringList{QStringLiteral("joyparlor:%20123")});
    Settle();
    EXPECT_TRUE(StillOnMarkedIndex());

    // A clicked game link reaches the program as the page wrote it, letter case included.
    asked_.clear();
    ClickElement(browser_, QStringLiteral("upper"));
    ASSERT_TRUE(WaitFor([&] { return !asked_.isEmpty(); }));
    EXPECT_EQ(asked_.first(), QStringLiteral("JOYPARLOR:%20123"));

    // Navigations from script and from the program are asked the same way.
    asked_.clear();
    RunJs(browser_, QStringLiteral("location.href = 'joyparlor:%20456'; 0"));
    ASSERT_TRUE(WaitFor([&] { return !asked_.isEmpty(); }));
    browser_.Navigate(QStringLiteral("joyparlor:%20789"));
    ASSERT_TRUE(WaitFor([&] { return asked_.size() == 2; }));
    EXPECT_EQ(asked_, (QStringList{QStringLiteral("joyparlor:%20456"),
                                   QStringLiteral("joyparlor:%20789")}));
    Settle();
    EXPECT_TRUE(StillOnMarkedIndex());
}

TEST_F(WebBrowserTest, OrdinaryLinksNavigateUnlessCancelled) {
    OpenIndex();

    refuseHttp_ = true;
    asked_.clear();
    ClickElement(browser_, QStringLiteral("next"));
    ASSERT_TRUE(WaitFor([&] { return !asked_.isEmpty(); }));
    EXPECT_EQ(asked_, QStringList{site_.url("/second")});
    Settle();
    EXPECT_TRUE(StillOnMarkedIndex());

    refuseHttp_ = false;
    asked_.clear();
    loads_.clear();
    ClickElement(browser_, QStringLiteral("next"));
    ASSERT_TRUE(WaitFor([&] { return !loads_.isEmpty(); }));
    EXPECT_TRUE(loads_.first());
    EXPECT_EQ(asked_, QStringList{site_.url("/second")});
    EXPECT_EQ(browser_.LocationURL(), site_.url("/second"));
    EXPECT_EQ(RunJs(browser_, QStringLiteral("document.title")), QStringLiteral("second"));

    // A redirect is asked about as well, with the address it leads to.
    OpenIndex();
    asked_.clear();
    loads_.clear();
    ClickElement(browser_, QStringLiteral("jump"));
    ASSERT_TRUE(WaitFor([&] { return !loads_.isEmpty(); }));
    EXPECT_EQ(asked_, (QStringList{site_.url("/jump"), site_.url("/second")}));
    EXPECT_EQ(browser_.LocationURL(), site_.url("/second"));
}

}  // namespace
