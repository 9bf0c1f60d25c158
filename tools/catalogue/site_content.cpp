/*
 * Builds a demo game site on disk from a DemoCatalogue: a thumbnail picture and a Flash movie for
 * each game, several HTML pages, one page per subcategory, and an update folder holding a version
 * document and an update file. writeSite drives everything in order. It creates the folders, then
 * draws each game's thumbnail with drawThumbnail and writes its movie from movieOf, then renders
 * each page through page(). page() wraps a body in the shared kStyle plus that page's own CSS.
 * Every write goes through helpers that throw std::runtime_error naming the path, so the first
 * failure stops the rest of the site.
 */
#include "tools/catalogue/site_content.h"

#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QSaveFile>
#include <QStringEncoder>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "tools/catalogue/gif_writer.h"
#include "tools/swf/swf_writer.h"

namespace demo {
namespace {

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// Catalogue text is UTF-8; escaping keeps names with <, & or quotes from breaking the surrounding
// markup.
QString escaped(const std::string& text) {
    return fromStd(text).toHtmlEscaped();
}

[[noreturn]] void cannotWrite(const QString& path) {
    throw std::runtime_error("cannot write " + path.toStdString());
}

void makeDir(const QString& path) {
    if (!QDir().mkpath(path))
        throw std::runtime_error("cannot create folder " + path.toStdString());
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
// short write leaves any earlier file in place and throws.
void writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        cannotWrite(path);
}

void writeJpeg(const QString& path, const QImage& image) {
    // Same all-or-nothing write as writeFile, with JPEG quality 90; a failed encode also throws.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "JPEG", 90) || !file.commit())
        cannotWrite(path);
}

// The movie's squares in colours that stand out from the game's background.
swf::Movie movieOf(const DemoGame& game) {
    // game.colour is 0xRRGGBB; OR-ing in 0xFF000000 makes the QColor fully opaque.
    const QColor base(QRgb(0xFF000000u | game.colour));
    swf::Movie movie;
    movie.background = game.colour;
    movie.shapeColours.clear();
    // One to three squares, by id modulo 3: id 7 gives 7 % 3 = 1, so two squares and 48 + 24 = 72
    // frames.
    const int squares = 1 + game.row.id % 3;
    for (int i = 0; i < squares; ++i) {
        // hsvHue() is -1 for greys, so it is clamped to 0. The first square takes the opposite hue
        // and each later one moves on by 70: base hue 30 with i = 1 gives (30 + 180 + 70) % 360 =
        // 280, with saturation 130.
        const int hue = (std::max(0, base.hsvHue()) + 180 + 70 * i) % 360;
        const QColor colour = QColor::fromHsv(hue, 90 + 40 * i, 255);
        // rgb() carries the alpha byte; the mask keeps the 24-bit RGB form that background also
        // uses.
        movie.shapeColours.push_back(std::uint32_t(colour.rgb()) & 0xFFFFFFu);
    }
    movie.frameCount = 48 + 24 * (game.row.id % 3);
    return movie;
}

// ---- pages -----------------------------------------------------------------------------------

const char kStyle[] = R"css(
body { margin: 0; color: #333; background: #f5f7fa; font-size: 13px;
       font-family: "Microsoft YaHei", "Noto Sans CJK SC", "WenQuanYi Micro Hei", sans-serif; }
a { color: #1c5fb0; text-decoration: none; }
a:hover { color: #d9381e; text-decoration: underline; }
h1 { margin: 0; padding: 9px 14px; font-size: 16px; color: #fff;
     background: linear-gradient(#4b93dc, #2767b3); }
h2 { margin: 12px 0 6px; font-size: 14px; color: #2767b3; }
.hits { color: #999; font-size: 12px; }
)css";

// The multi-argument arg() substitutes in one pass, so a "%" inside title or body is not read
// again as a marker. The page's own style comes after kStyle, so its rules win over shared rules
// of equal specificity.
QString page(const QString& title, const QString& body, const QString& style = {}) {
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
               "<title>%1</title>\n<style>%2%3</style>\n</head>\n<body>\n%4</body>\n</html>\n")
        .arg(title, QString::fromUtf8(kStyle), style, body);
}

// Built without QString::arg: "%20" would read as a place marker.
QString gameLink(const DemoGame& game) {
    // Game id 42 gives href="joyparlor:%2042", with the link text being the escaped game name.
    return QStringLiteral("<a href=\"joyparlor:%20") + QString::number(game.row.id) +
           QStringLiteral("\">") + escaped(game.row.flashname) + QStringLiteral("</a>");
}

std::vector<const DemoGame*> byHits(const DemoCatalogue& catalogue) {
    std::vector<const DemoGame*> games;
    for (const DemoGame& game : catalogue.games)
        games.push_back(&game);
    // Sorts by hits, highest first; stable_sort keeps catalogue order among equal hits. The
    // pointers stay valid only while the catalogue's games vector is unchanged.
    std::stable_sort(games.begin(), games.end(), [](const DemoGame* a, const DemoGame* b) {
        return a->row.hits > b->row.hits;
    });
    return games;
}

QString recommendedPage(const DemoCatalogue& catalogue) {
    // Every 25th game: a dozen spread over the whole catalogue.
    QString cards;
    // Indices 0, 25, …, 275, so at most 12 cards; a catalogue of 60 games yields cards for indices
    // 0, 25 and 50.
    for (std::size_t i = 0; i < catalogue.games.size() && i < 12 * 25; i += 25) {
        const DemoGame& game = catalogue.games[i];
        cards += QStringLiteral(
                     "<div class=\"card\"><img src=\"flashpic/%1\" width=\"120\" height=\"70\" "
                     "alt=\"\"><div>%2</div><div class=\"hits\">%3 · 人气 %4</div></div>\n")
                     .arg(escaped(game.row.pic), gameLink(game), escaped(game.row.classname),
                          QString::number(game.row.hits));
    }
    return page(QStringLiteral("推荐游戏"),
                QStringLiteral("<h1>推荐游戏</h1>\n<div class=\"cards\">\n%1</div>\n"
                               "<p class=\"note\">点击游戏名称即可下载并开始游戏。</p>\n")
                    .arg(cards),
                QStringLiteral(R"css(
.cards { display: flex; flex-wrap: wrap; gap: 12px; padding: 12px; }
.card { width: 132px; padding: 6px; background: #fff; border: 1px solid #dde3ea;
        border-radius: 6px; text-align: center; box-shadow: 0 1px 3px rgba(0,0,0,.08); }
.card img { display: block; margin: 0 auto 5px; border-radius: 3px; }
.note { padding: 0 14px; color: #777; }
)css"));
}

QString rankingPage(const DemoCatalogue& catalogue) {
    const std::vector<const DemoGame*> games = byHits(catalogue);
    QString rows;
    // Only the 20 most popular games; fewer rows when the catalogue is smaller.
    for (std::size_t i = 0; i < games.size() && i < 20; ++i) {
        rows += QStringLiteral(
                    "<tr><td class=\"rank%1\">%2</td><td>%3</td><td>%4</td>"
                    "<td class=\"hits\">%5</td></tr>\n")
                    .arg(i < 3 ? QStringLiteral(" top") : QString(), QString::number(i + 1),
                         gameLink(*games[i]), escaped(games[i]->row.classname),
                         QString::number(games[i]->row.hits));
    }
    return page(QStringLiteral("游戏排行"),
                QStringLiteral("<h1>人气排行榜 TOP 20</h1>\n<table>\n"
                               "<tr><th>名次</th><th>游戏</th><th>分类</th><th>人气</th></tr>\n"
                               "%1</table>\n")
                    .arg(rows),
                QStringLiteral(R"css(
table { margin: 12px; border-collapse: collapse; background: #fff; min-width: 420px; }
th, td { padding: 5px 12px; border-bottom: 1px solid #e5e9ef; text-align: left; }
th { background: #eef3f9; color: #555; font-weight: normal; }
.rank { width: 36px; text-align: center; color: #888; }
.rank.top { color: #fff; background: #f08a24; font-weight: bold; }
)css"));
}

// Needs no catalogue data: the text and the animated bar are fixed, and its body rule replaces the
// shared background.
QString advertPage() {
    return page(QStringLiteral("欢乐游戏厅"),
                QStringLiteral("<div class=\"banner\">\n<div class=\"logo\">欢乐游戏厅</div>\n"
                               "<div class=\"slogan\">上千款精品小游戏，免费畅玩！</div>\n"
                               "<div class=\"loading\">游戏正在下载中，请稍候……</div>\n"
                               "<div class=\"bar\"><span></span></div>\n"
                               "<ul><li>双击分类可以展开所有子分类</li>"
                               "<li>把喜欢的游戏加入收藏，下次一点就玩</li>"
                               "<li>玩过的游戏会保存在本机，不用再下载</li></ul>\n</div>\n"),
                QStringLiteral(R"css(
body { background: linear-gradient(135deg, #2767b3, #6a3fb5); color: #fff; }
.banner { max-width: 460px; margin: 40px auto; text-align: center; }
.logo { font-size: 40px; font-weight: bold; letter-spacing: 6px;
        text-shadow: 0 3px 6px rgba(0,0,0,.35); }
.slogan { margin: 8px 0 28px; font-size: 16px; color: #ffe28a; }
.loading { font-size: 14px; }
.bar { height: 10px; margin: 10px 40px 26px; border-radius: 5px; background: rgba(255,255,255,.25);
       overflow: hidden; }
.bar span { display: block; width: 40%; height: 100%; border-radius: 5px; background: #ffe28a;
            animation: slide 1.6s ease-in-out infinite alternate; }
@keyframes slide { from { margin-left: 0; } to { margin-left: 60%; } }
ul { display: inline-block; text-align: left; color: #dfe8ff; line-height: 1.9; }
)css"));
}

// Shared by the narrow side pages: 155 px wide, with long names cut off by an ellipsis rather than
// wrapped.
const char kNarrowStyle[] = R"css(
body { width: 155px; }
h1 { padding: 6px 8px; font-size: 14px; }
ul { margin: 6px 0; padding: 0 8px; list-style: none; }
li { padding: 3px 0; border-bottom: 1px dashed #dde3ea; white-space: nowrap; overflow: hidden;
     text-overflow: ellipsis; }
.empty { padding: 8px; color: #999; }
)css";

QString narrowAdvertPage(const DemoCatalogue& catalogue) {
    QString items;
    const auto& games = catalogue.games;
    for (std::size_t i = 0; i < 6 && i < games.size(); ++i)
        items += QStringLiteral("<li>%1</li>\n").arg(gameLink(games[games.size() - 1 - i]));
    return page(QStringLiteral("新游推荐"),
                QStringLiteral("<h1>新游推荐</h1>\n<ul>\n%1</ul>\n"
                               "<div class=\"ad\">欢乐游戏厅<br>天天有新游戏</div>\n")
                    .arg(items),
                QString::fromUtf8(kNarrowStyle) + QStringLiteral(R"css(
.ad { margin: 10px 8px; padding: 14px 6px; text-align: center; color: #fff; font-weight: bold;
      border-radius: 6px; background: linear-gradient(#f5a623, #e8541e); }
)css"));
}

QString categoryListPage(const DemoCatalogue& catalogue) {
    QString items;
    for (const fixtures::Category& category : catalogue.categories) {
        // Only top-level categories (parentId 0) are listed here; subcategories get pages of their
        // own in writeSite.
        if (category.parentId == 0)
            items += QStringLiteral("<li>%1</li>\n").arg(escaped(category.name));
    }
    return page(QStringLiteral("游戏分类"),
                QStringLiteral("<h1>游戏分类</h1>\n<ul>\n%1</ul>\n").arg(items),
                QString::fromUtf8(kNarrowStyle));
}

QString categoryPage(const fixtures::Category& category,
                     const std::vector<const DemoGame*>& popular) {
    QString items;
    int shown = 0;
    for (const DemoGame* game : popular) {
        // shown++ runs only for games in this category, thanks to the short-circuit, so the first
        // eight matches in hits order are listed.
        if (game->categoryId == category.id && shown++ < 8)
            items += QStringLiteral("<li>%1</li>\n").arg(gameLink(*game));
    }
    // A category with no games gets a notice instead of an empty list.
    const QString list = items.isEmpty()
                             ? QStringLiteral("<div class=\"empty\">本类暂无游戏</div>\n")
                             : QStringLiteral("<ul>\n%1</ul>\n").arg(items);
    return page(escaped(category.name),
                QStringLiteral("<h1>%1 热门</h1>\n%2").arg(escaped(category.name), list),
                QString::fromUtf8(kNarrowStyle));
}

}  // namespace

// Draws at the game's own picture size. The accent is the complementary hue at low saturation,
// like the movie's first square.
QImage drawThumbnail(const DemoGame& game, bool flat) {
    const int w = game.picWidth, h = game.picHeight;
    const QColor base(QRgb(0xFF000000u | game.colour));
    const QColor accent = QColor::fromHsv((std::max(0, base.hsvHue()) + 180) % 360, 90, 255);
    // A new QImage holds undefined pixels, so both branches below fill the whole rectangle before
    // anything else is drawn.
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, !flat);
    painter.setRenderHint(QPainter::TextAntialiasing, !flat);

    if (flat) {
        painter.fillRect(image.rect(), base);
    } else {
        QLinearGradient gradient(0, 0, 0, h);
        gradient.setColorAt(0, base.lighter(135));
        gradient.setColorAt(1, base.darker(135));
        painter.fillRect(image.rect(), gradient);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 40));
        // Translucent white circles centred near the top-right and bottom-left corners, partly
        // outside the image.
        painter.drawEllipse(QPointF(w * 0.85, h * 0.05), h * 0.6, h * 0.6);
        painter.drawEllipse(QPointF(w * 0.05, h * 0.9), h * 0.4, h * 0.4);
    }

    // Two squares, as in the game's movie.
    const qreal side = h * 0.22;
    // The flat style has no anti-aliasing to soften edges, so it outlines the squares in a darker
    // shade instead.
    painter.setPen(flat ? QPen(base.darker(160)) : QPen(Qt::NoPen));
    painter.setBrush(accent);
    painter.drawRect(QRectF(w * 0.07, h * 0.1, side, side));
    // The second square is smaller, overlaps the first by 60% of its side, and is shifted 250° in
    // hue.
    painter.setBrush(QColor::fromHsv((std::max(0, base.hsvHue()) + 250) % 360, 70, 255));
    painter.drawRect(QRectF(w * 0.07 + side * 0.6, h * 0.1 + side * 0.6, side * 0.7, side * 0.7));

    // The id, large, with a shadow.
    const qreal barTop = h * 0.74;
    QFont number(QStringLiteral("DejaVu Sans"));
    number.setBold(true);
    // For a 70 px high picture: int(70 × 0.42) = 29 px, never below 10.
    number.setPixelSize(std::max(10, int(h * 0.42)));
    if (flat)
        number.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(number);
    // The number's box spans from 20% to 95% of the width, above the name bar.
    const QRectF numberBox(w * 0.2, 0, w * 0.75, barTop);
    const QString id = QString::number(game.row.id);
    painter.setPen(flat ? base.darker(200) : QColor(0, 0, 0, 110));
    // The shadow goes first, offset by 1.5 px, so the white number drawn next lies on top of it.
    painter.drawText(numberBox.translated(1.5, 1.5), Qt::AlignCenter, id);
    painter.setPen(Qt::white);
    painter.drawText(numberBox, Qt::AlignCenter, id);

    // The name on a bar along the bottom.
    const QRectF bar(0, barTop, w, h - barTop);
    painter.fillRect(bar, flat ? base.darker(170) : QColor(0, 0, 0, 95));
    QFont label(QStringLiteral("Noto Sans CJK SC"));
    // Small text without anti-aliasing needs a few more pixels to stay readable.
    label.setPixelSize(flat ? std::max(11, int(h * 0.18)) : std::max(8, int(h * 0.16)));
    if (flat)
        label.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(label);
    painter.setPen(flat ? QColor(Qt::white) : QColor(255, 255, 255, 235));
    const QString name =
        QFontMetrics(label).elidedText(fromStd(game.row.flashname), Qt::ElideRight, int(w - 8));
    painter.drawText(bar, Qt::AlignCenter, name);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(base.darker(flat ? 200 : 170));
    // Anti-aliasing is off so the one-pixel border stays on whole pixels; w − 1 and h − 1 keep its
    // right and bottom edges inside the image.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawRect(0, 0, w - 1, h - 1);
    // Ends painting before the image is returned, so no painter is left active on it.
    painter.end();
    return image;
}

namespace {

// The update file the demo site offers; scripts/demo signs it.
const QString kUpdateFileName = QStringLiteral("joyparlor-update.bin");

QString updateFolder(const QString& siteDir) {
    // Ends in a slash; callers append the file name.
    return QDir(siteDir).absolutePath() + QStringLiteral("/joyparlor/update/");
}

}  // namespace

// The folder must already exist, since QSaveFile does not create it; writeSite makes it first, and
// otherwise the write throws.
void writeUpdateDocument(const QString& siteDir, const QString& version) {
    // The three fields separated by "|", no line break at the end.
    QStringEncoder gbk("GBK");
    writeFile(updateFolder(siteDir) + QStringLiteral("update.xml"),
              gbk.encode(version + QLatin1Char('|') + kUpdateFileName +
                         QStringLiteral("|咕嘟小游戏 %1：更多游戏，更快的缩略图").arg(version)));
}

void writeSite(const QString& siteDir, const DemoCatalogue& catalogue) {
    const QString root = QDir(siteDir).absolutePath() + QLatin1Char('/');
    const QString pictures = root + QStringLiteral("flashpic/");
    const QString movies = root + QStringLiteral("flashfile/");
    const QString count = root + QStringLiteral("joyparlor/joyparlorcount/");
    // mkpath also creates missing parents, so joyparlor/ and joyparlorcount/ appear along with
    // right_class.
    for (const QString& dir : {pictures, movies, count + QStringLiteral("right_class"),
                               root + QStringLiteral("joyparlor/update")})
        makeDir(dir);

    for (const DemoGame& game : catalogue.games) {
        const QString pic = pictures + fromStd(game.row.pic);
        // A picture name ending in ".gif" gets the flat drawing through writeGif, which reports
        // failure by returning false. Every other name gets the anti-aliased JPEG.
        if (pic.endsWith(QLatin1String(".gif"))) {
            if (!writeGif(drawThumbnail(game, true), pic))
                cannotWrite(pic);
        } else {
            writeJpeg(pic, drawThumbnail(game, false));
        }
        // The movie goes to flashfile/ under the game's flashurl name.
        swf::writeMovieFile((movies + fromStd(game.row.flashurl)).toStdString(), movieOf(game));
    }

    // Sorted once and shared by every category page below.
    const std::vector<const DemoGame*> popular = byHits(catalogue);
    // Pages are UTF-8, matching the charset each page declares.
    writeFile(root + QStringLiteral("tuijie.asp"), recommendedPage(catalogue).toUtf8());
    writeFile(root + QStringLiteral("paihang.htm"), rankingPage(catalogue).toUtf8());
    writeFile(root + QStringLiteral("gudua.htm"), advertPage().toUtf8());
    writeFile(root + QStringLiteral("gudub.htm"), narrowAdvertPage(catalogue).toUtf8());
    writeFile(count + QStringLiteral("right_class.asp"), categoryListPage(catalogue).toUtf8());
    for (const fixtures::Category& category : catalogue.categories) {
        // A subcategory with id 12 is written as right_class/12.htm; top-level categories get no
        // file.
        if (category.parentId != 0)
            writeFile(count + QStringLiteral("right_class/%1.htm").arg(category.id),
                      categoryPage(category, popular).toUtf8());
    }
    // The version document names the program's own version: no update is offered until a
    // newer one is written there. The update file beside it is signed by scripts/demo.
    writeUpdateDocument(siteDir, QStringLiteral("1.0RC"));
    // Written after the version document, into the same update folder.
    writeFile(updateFolder(siteDir) + kUpdateFileName,
              QByteArrayLiteral("joyparlor demo update package\n"));
}

}  // namespace demo
