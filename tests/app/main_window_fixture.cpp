/*
 * Sets up the surroundings for main-window tests. A temporary content folder is filled with small
 * HTML pages and served by a demo site, and the site's address reaches the program through
 * JOYPARLOR_SITE. It also writes a catalogue with a fixed category tree and eight games. The
 * constructor routes every message box into messages and answers each one with answer. The
 * destructor clears both global settings again, so one fixture must be destroyed before the next
 * is built. requestsFor counts what the site has been asked for, by path and optionally by query.
 */
#include "tests/app/main_window_fixture.h"

#include <QDir>
#include <QFile>

namespace testing_support {
namespace {

// Missing parent folders are created first. A failed open or a short write stops the whole test
// run through qFatal, rather than leaving a half-built site that tests would misread.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The title appears twice, as the title and as the heading, so a loaded page can be recognised.
// Each page also holds one link in the joyparlor: scheme with a percent-encoded space.
QByteArray page(const char* title) {
    return QByteArray("<!doctype html><html><head><meta charset=\"utf-8\"><title>") + title +
           "</title></head><body><h1>" + title +
           "</h1><a href=\"joyparlor:%201\">游戏1</a></body></html>";
}

}  // namespace

// site_ is built from content_'s path. This works because the header declares content_ before
// site_, so the temporary folder already exists when the site is constructed.
SiteAndCatalogue::SiteAndCatalogue() : site_(content_.path().toStdString()) {
    const QString root = content_.path() + QLatin1Char('/');
    writeFile(root + "tuijie.asp", page("推荐游戏"));
    writeFile(root + "paihang.htm", page("排行榜"));
    writeFile(root + "gudua.htm", page("广告"));
    writeFile(root + "gudub.htm", page("右侧广告"));
    writeFile(root + "joyparlor/joyparlorcount/right_class.asp", page("分类"));
    // There is one page per sub-category id, matching the ids that writeCatalogue gives 跑酷 (11),
    // Tom's 冒险 (12) and 拼图 (31).
    for (const char* id : {"11", "12", "31"})
        writeFile(root + "joyparlor/joyparlorcount/right_class/" + id + ".htm", page(id));
    site_.start(0);
    qputenv("JOYPARLOR_SITE", site().toUtf8());
    // The responder captures this, which is why the destructor must clear it before the fixture
    // goes away. Each request is recorded in order and answered with the current value of answer.
    platform::SetMessageResponder([this](const platform::MessageRequest& request) {
        messages.push_back(request);
        return answer;
    });
}

SiteAndCatalogue::~SiteAndCatalogue() {
    platform::SetMessageResponder({});
    qunsetenv("JOYPARLOR_SITE");
}

void SiteAndCatalogue::writeCatalogue(const fixtures::ConfigRow* config) {
    fixtures::CatalogueBuilder b(dir.catalogue().toStdString());
    b.addCategory({1, "动作游戏", 0});
    b.addCategory({11, "跑酷", 1});
    b.addCategory({12, "Tom's 冒险", 1});
    b.addCategory({2, "搞笑游戏", 0});
    b.addCategory({3, "益智游戏", 0});
    b.addCategory({31, "拼图", 3});
    // Games 1–5 go to 跑酷 and 6–8 to Tom's 冒险. Only ids 2 and 7 are favourites, which gives the
    // count of 2 that the start-up test reads from the favourites label.
    for (int id = 1; id <= 8; ++id) {
        fixtures::Game game;
        game.id = id;
        game.flashname = "游戏" + std::to_string(id);
        game.classname = id <= 5 ? "跑酷" : "Tom's 冒险";
        game.pic = "g" + std::to_string(id) + ".jpg";
        game.flashurl = "g" + std::to_string(id) + ".swf";
        game.collection = id == 2 || id == 7;
        b.addGame(game);
    }
    // A null config leaves the catalogue without a settings row, which lets tests check the
    // window's initial states.
    if (config)
        b.addConfig(*config);
}

void SiteAndCatalogue::putOnSite(const QString& path, const QByteArray& content) {
    writeFile(content_.path() + QLatin1Char('/') + path, content);
}

int SiteAndCatalogue::requestsFor(const std::string& path, const std::string& query) const {
    int count = 0;
    for (const demosite::RequestRecord& r : site_.requests())
        count += r.path == path && (query.empty() || r.query == query);
    return count;
}

}  // namespace testing_support
