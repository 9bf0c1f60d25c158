#pragma once
// A program folder with a small catalogue and a loopback game site serving its pages, for
// tests of the main window and of the whole program.

#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "platform/message_box.h"
#include "tests/support/temp_app_dir.h"
#include "tools/catalogue/catalogue_builder.h"
#include "tools/site/demo_site.h"

namespace testing_support {

class SiteAndCatalogue {
  public:
    SiteAndCatalogue();
    ~SiteAndCatalogue();

    // Categories: 动作游戏 (1) with 跑酷 (11) and Tom's 冒险 (12); 搞笑游戏 (2) without any;
    // 益智游戏 (3) with 拼图 (31). Games 1–5 in 跑酷, 6–8 in Tom's 冒险; 2 and 7 are favourites.
    void writeCatalogue(const fixtures::ConfigRow* config);
    void writeCatalogue() {
        const fixtures::ConfigRow config;
        writeCatalogue(&config);
    }

    QString site() const { return QString::fromStdString(site_.baseUrl()); }
    // Puts a file into the site's content folder (for example "flashfile/g3.swf").
    void putOnSite(const QString& path, const QByteArray& content);
    demosite::DemoSite& server() { return site_; }
    // How many requests for the path (and query, when given) the site has had.
    int requestsFor(const std::string& path, const std::string& query = {}) const;

    // Message boxes shown so far, answered with `answer`.
    std::vector<platform::MessageRequest> messages;
    platform::MsgResult answer = platform::MsgResult::Ok;

    TempAppDir dir;

  private:
    QTemporaryDir content_;
    demosite::DemoSite site_;
};

}  // namespace testing_support
