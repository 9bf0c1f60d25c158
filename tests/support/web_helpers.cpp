#include "tests/support/web_helpers.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "platform/web_browser.h"
#include "tests/support/temp_app_dir.h"

namespace testing_support {

QVariant RunJs(TWebBrowser& browser, const QString& script) {
    QVariant result;
    bool done = false;
    browser.page()->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    EXPECT_TRUE(WaitFor([&] { return done; }));
    return result;
}

void ClickElement(TWebBrowser& browser, const QString& id) {
    const QVariantList box =
        RunJs(browser, QStringLiteral("(() => { const r = document.getElementById('%1')"
                                      ".getBoundingClientRect(); return [r.x + r.width / 2, "
                                      "r.y + r.height / 2]; })()")
                           .arg(id))
            .toList();
    ASSERT_EQ(box.size(), 2) << id.toStdString();
    const QPoint centre(qRound(box[0].toDouble()), qRound(box[1].toDouble()));
    QWidget* input = browser.view()->focusProxy();
    ASSERT_NE(input, nullptr);
    QTest::mouseClick(input, Qt::LeftButton, {}, centre);
}

}  // namespace testing_support
