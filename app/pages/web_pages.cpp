/*
 * Reacts to the tab bar and to navigations in three embedded browsers. TabPageChange loads each
 * tab's page on its first showing and points the right-hand browser at the advertisement or at the
 * category page. Each browser's before-navigate hook hands the URL to gameLink, which cancels game
 * links and passes their remainder to the OpenGame callback.
 */
#include "app/pages/web_pages.h"

#include "app/shared_state.h"
#include "platform/error_report.h"
#include "platform/site.h"
#include "platform/text.h"
#include "ui_MainForm.h"

namespace {

// With this prefix, "joyparlor:%20123" leaves "123".
const QString kGameLinkPrefix = QStringLiteral("joyparlor:%20");  // 13 characters

}  // namespace

// The hooks receive cancel by reference, and gameLink sets it to stop the browser's own
// navigation.
TWebPages::TWebPages(Ui::TfrmMain& ui, TSharedState& state, QObject* parent)
    : QObject(parent), ui_(ui), state_(state) {
    using platform::Guarded;
    connect(ui_.TabPage, &QTabWidget::currentChanged, this,
            [this] { Guarded([this] { TabPageChange(); }); });
    ui_.rightAd->setOnBeforeNavigate2([this](const QString& url, bool& cancel) {
        Guarded([&] { rightAdBeforeNavigate2(url, cancel); });
    });
    ui_.IERem->setOnBeforeNavigate2([this](const QString& url, bool& cancel) {
        Guarded([&] { IERemBeforeNavigate2(url, cancel); });
    });
    ui_.IESort->setOnBeforeNavigate2([this](const QString& url, bool& cancel) {
        Guarded([&] { IESortBeforeNavigate2(url, cancel); });
    });
}

void TWebPages::TabPageChange() {
    const int page = ui_.TabPage->currentIndex();
    const QString site = platform::SiteBaseUrl();
    // Each tab browser is navigated only while its LocationURL is empty, so a page loaded once is
    // not reloaded when its tab comes back.
    if (page == 2 && ui_.IERem->LocationURL().isEmpty())
        ui_.IERem->Navigate(site + QStringLiteral("/tuijie.asp"));
    if (page == 3 && ui_.IESort->LocationURL().isEmpty())
        ui_.IESort->Navigate(site + QStringLiteral("/paihang.htm"));
    if (page == 1 && ui_.IEAd->LocationURL().isEmpty())
        ui_.IEAd->Navigate(site + QStringLiteral("/gudua.htm"));
    // Outside tab 0 the right-hand browser shows the advertisement, reloaded only if it shows
    // something else. On tab 0 it is always navigated, with a category id "12" giving
    // right_class.asp?classid=12.
    if (page != 0) {
        const QString advertisement = site + QStringLiteral("/gudub.htm");
        if (ui_.rightAd->LocationURL() != advertisement)
            ui_.rightAd->Navigate(advertisement);
    } else {
        // The category page, reloaded at every pick of the game list.
        const QString categoryPage =
            site + QStringLiteral("/joyparlor/joyparlorcount/right_class.asp");
        ui_.rightAd->Navigate(state_.CurrentClassId.isEmpty()
                                  ? categoryPage
                                  : categoryPage + QStringLiteral("?classid=") +
                                        state_.CurrentClassId);
    }
    // Leaving the player tab folds the description back, as OpenGame does.
    if (page != 1) {
        ui_.pnlDescription->hide();
        ui_.lblShowRemark->setText(QStringLiteral("显示游戏说明"));
    }
}

void TWebPages::gameLink(const QString& url, bool trim, bool& cancel) {
    if (!url.startsWith(kGameLinkPrefix))  // case-sensitive, "%20" included
        return;
    const QString remainder = url.mid(kGameLinkPrefix.size());
    // Cancelled first: whatever the game does, the browser never opens the link.
    cancel = true;
    // The remainder is not percent-decoded; only links from rightAd are trimmed of blanks and
    // control characters first.
    if (OpenGame)
        OpenGame(trim ? platform::TrimBlanksAndControls(remainder) : remainder);
}

void TWebPages::rightAdBeforeNavigate2(const QString& url, bool& cancel) {
    gameLink(url, true, cancel);
}
void TWebPages::IERemBeforeNavigate2(const QString& url, bool& cancel) {
    gameLink(url, false, cancel);
}
void TWebPages::IESortBeforeNavigate2(const QString& url, bool& cancel) {
    gameLink(url, false, cancel);
}
