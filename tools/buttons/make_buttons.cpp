// make-buttons: draws the pictures of the game player's control bar (the bar's backdrop, the
// groove behind the five buttons, the buttons in their plain and lit states and the two narrow
// side strips) and the program's 128x128 icon (joyparlor.png), and writes them into a folder.
//
//   make-buttons OUTDIR [--sheet FILE]
//
// The buttons are drawn over a copy of the groove at the place where they sit, so their own
// backgrounds blend into it without visible boxes. --sheet writes a 3x preview of the bar made
// from the written files.

#include <QColor>
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRadialGradient>
#include <QRect>
#include <QRectF>
#include <QSet>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kBarHeight = 49;
constexpr int kBarWidth = 4;
constexpr int kBackdropWidth = 190;
constexpr int kStripWidth = 5;
constexpr int kStripHeight = 41;
constexpr int kJpegQuality = 92;

// The theme.
const QColor kSymbol(0xe4, 0xea, 0xf2);
const QColor kSymbolLit(0xff, 0xff, 0xff);
const QColor kGlow(0x4f, 0xa8, 0xff);

// Where the buttons lie on the groove picture.
const QRect kStopRect(17, 11, 23, 26);
const QRect kPreviousRect(46, 12, 24, 24);
const QRect kPlayRect(76, 6, 39, 37);
const QRect kNextRect(120, 12, 25, 24);
const QRect kFullscreenRect(151, 11, 23, 26);
// The next button's control is one column narrower than its picture.
constexpr int kNextVisibleWidth = 24;

// The groove: a darker rounded area around the buttons.
const QRectF kGrooveRect(8.5, 8.5, 173.0, 32.0);
constexpr double kGrooveRadius = 16.0;

// A play triangle pointing right, moved `shift` right of the centre, its corners rounded by a
// stroke of width `rounding`.
QPainterPath playTriangle(QPointF centre, double width, double height, double shift,
                          double rounding) {
    const double left = centre.x() - width / 2 + shift;
    QPolygonF triangle;
    triangle << QPointF(left, centre.y() - height / 2) << QPointF(left + width, centre.y())
             << QPointF(left, centre.y() + height / 2);
    QPainterPath raw;
    raw.addPolygon(triangle);
    raw.closeSubpath();
    QPainterPathStroker stroker;
    stroker.setWidth(rounding);
    stroker.setJoinStyle(Qt::RoundJoin);
    return raw.united(stroker.createStroke(raw));
}

QColor mix(const QColor& a, const QColor& b, double t) {
    const auto channel = [t](int x, int y) {
        return static_cast<int>(std::lround(x + (y - x) * t));
    };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                  channel(a.blue(), b.blue()), channel(a.alpha(), b.alpha()));
}

QColor withAlpha(QColor colour, int alpha) {
    colour.setAlpha(alpha);
    return colour;
}

// The bar's colour in row y: a highlight line at the top, a dark slate gradient, a dark line at
// the bottom.
QColor barColour(int y) {
    if (y == 0)
        return QColor(0x66, 0x76, 0x8c);
    if (y == 1)
        return QColor(0x4b, 0x59, 0x6d);
    if (y == kBarHeight - 1)
        return QColor(0x12, 0x17, 0x1f);
    const double t = (y - 2) / static_cast<double>(kBarHeight - 4);
    const QColor top(0x3d, 0x4a, 0x5d);
    const QColor middle(0x2c, 0x37, 0x46);
    const QColor bottom(0x1d, 0x25, 0x30);
    return t < 0.5 ? mix(top, middle, t * 2.0) : mix(middle, bottom, (t - 0.5) * 2.0);
}

QImage makeControlBar() {
    QImage image(kBarWidth, kBarHeight, QImage::Format_RGB32);
    for (int y = 0; y < kBarHeight; ++y) {
        const QRgb rgb = barColour(y).rgb();
        for (int x = 0; x < kBarWidth; ++x)
            image.setPixel(x, y, rgb);
    }
    return image;
}

// The groove behind the buttons, on the bar's colours taken from the written bar picture so the
// two meet without a seam.
QImage makeBackdrop(const QImage& bar) {
    QImage image(kBackdropWidth, kBarHeight, QImage::Format_RGB32);
    const int column = bar.width() / 2;
    for (int y = 0; y < kBarHeight; ++y) {
        const QRgb rgb = bar.pixel(column, std::min(y, bar.height() - 1));
        for (int x = 0; x < kBackdropWidth; ++x)
            image.setPixel(x, y, rgb);
    }

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath groove;
    groove.addRoundedRect(kGrooveRect, kGrooveRadius, kGrooveRadius);

    // A light lower lip: the groove is cut into the bar.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x55, 0x65, 0x7b, 110));
    painter.drawPath(groove.translated(0.0, 1.0));

    // The groove's floor.
    QLinearGradient floor(0.0, kGrooveRect.top(), 0.0, kGrooveRect.bottom());
    floor.setColorAt(0.0, QColor(0x14, 0x1a, 0x23));
    floor.setColorAt(0.35, QColor(0x18, 0x1f, 0x29));
    floor.setColorAt(1.0, QColor(0x1b, 0x23, 0x2e));
    painter.setBrush(floor);
    painter.drawPath(groove);

    // The inner shadow along the top edge.
    painter.setBrush(Qt::NoBrush);
    QLinearGradient shadow(0.0, kGrooveRect.top(), 0.0, kGrooveRect.top() + 8.0);
    shadow.setColorAt(0.0, QColor(0x05, 0x08, 0x0c, 170));
    shadow.setColorAt(1.0, QColor(0x05, 0x08, 0x0c, 0));
    painter.setPen(QPen(QBrush(shadow), 1.0));
    painter.drawPath(groove);
    painter.end();
    return image;
}

// A button's background: the backdrop at the button's place.
QImage backgroundAt(const QImage& backdrop, const QRect& rect) {
    return backdrop.copy(rect).convertToFormat(QImage::Format_RGB32);
}

// Strokes a symbol's outline with wide translucent blue pens: a soft glow around it.
void drawGlow(QPainter& painter, const QPainterPath& symbol, double strength) {
    painter.save();
    painter.setBrush(Qt::NoBrush);
    const double widths[] = {5.0, 3.4, 2.0};
    const int alphas[] = {28, 46, 70};
    for (int i = 0; i < 3; ++i) {
        QPen pen(withAlpha(kGlow, static_cast<int>(alphas[i] * strength)), widths[i]);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawPath(symbol);
    }
    painter.restore();
}

// The rounded body of a dark button inside `area`; lit, it glows blue.
void drawDarkBody(QPainter& painter, const QRectF& area, bool lit, bool blue) {
    const double radius = 5.5;
    QPainterPath body;
    body.addRoundedRect(area, radius, radius);

    painter.save();
    painter.setPen(Qt::NoPen);
    if (lit) {
        // An outer halo.
        for (int i = 3; i >= 1; --i) {
            QPainterPath halo;
            const double grow = i * 0.55;
            halo.addRoundedRect(area.adjusted(-grow, -grow, grow, grow), radius + grow,
                                radius + grow);
            painter.setBrush(withAlpha(kGlow, 22));
            painter.drawPath(halo);
        }
    }

    QLinearGradient fill(0.0, area.top(), 0.0, area.bottom());
    if (lit && blue) {
        fill.setColorAt(0.0, QColor(0x4a, 0x8e, 0xe0));
        fill.setColorAt(0.5, QColor(0x2c, 0x68, 0xc0));
        fill.setColorAt(1.0, QColor(0x1f, 0x4e, 0x98));
    } else if (lit) {
        fill.setColorAt(0.0, QColor(0x4c, 0x5f, 0x7a));
        fill.setColorAt(0.5, QColor(0x37, 0x48, 0x61));
        fill.setColorAt(1.0, QColor(0x2a, 0x39, 0x4f));
    } else {
        fill.setColorAt(0.0, QColor(0x33, 0x3f, 0x50));
        fill.setColorAt(0.5, QColor(0x27, 0x31, 0x3f));
        fill.setColorAt(1.0, QColor(0x1f, 0x28, 0x34));
    }
    painter.setBrush(fill);
    painter.drawPath(body);

    // A soft light rim, brightest at the top.
    QLinearGradient rim(0.0, area.top(), 0.0, area.bottom());
    if (lit) {
        rim.setColorAt(0.0, QColor(0xa8, 0xd4, 0xff, 230));
        rim.setColorAt(1.0, QColor(0x4f, 0xa8, 0xff, 150));
    } else {
        rim.setColorAt(0.0, QColor(0x6a, 0x7a, 0x90, 170));
        rim.setColorAt(1.0, QColor(0x3a, 0x46, 0x56, 90));
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(rim), 1.0));
    QPainterPath rimPath;
    rimPath.addRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.drawPath(rimPath);

    // A faint gloss over the upper half.
    QPainterPath gloss;
    const QRectF glossArea(area.left() + 1.5, area.top() + 1.5, area.width() - 3.0,
                           area.height() * 0.45);
    gloss.addRoundedRect(glossArea, radius - 1.5, radius - 1.5);
    QLinearGradient glossFill(0.0, glossArea.top(), 0.0, glossArea.bottom());
    glossFill.setColorAt(0.0, QColor(255, 255, 255, lit ? 60 : 30));
    glossFill.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glossFill);
    painter.drawPath(gloss);
    painter.restore();
}

// Fills a white symbol with a faint dark drop shadow; lit, with a blue glow.
void drawSymbol(QPainter& painter, const QPainterPath& symbol, bool lit, bool glow) {
    painter.save();
    painter.setPen(Qt::NoPen);
    if (lit && glow)
        drawGlow(painter, symbol, 1.0);
    painter.setBrush(QColor(0x05, 0x0a, 0x14, lit ? 90 : 130));
    painter.drawPath(symbol.translated(0.0, 0.8));
    painter.setBrush(lit ? kSymbolLit : kSymbol);
    painter.drawPath(symbol);
    painter.restore();
}

// The area of a dark button's body: the same height on the bar for all four buttons (bar rows
// 14 to 34), with room for the lit halo inside the picture.
QRectF bodyArea(const QRect& slot, int visibleWidth) {
    const double top = 14.0 - slot.y();
    return QRectF(2.0, top, visibleWidth - 4.0, 20.0);
}

QPainterPath stopSymbol(const QRectF& body) {
    QPainterPath path;
    const double side = 8.0;
    const QPointF centre = body.center();
    path.addRoundedRect(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), 1.3, 1.3);
    return path;
}

// Two triangles and a bar: skip back (forward = false) or forward.
QPainterPath skipSymbol(const QRectF& body, bool forward) {
    const QPointF c = body.center();
    const double height = 10.0;
    const double triangle = 5.4;
    const double barWidth = 2.0;
    const double total = barWidth + 2.0 * triangle;
    const double top = c.y() - height / 2;
    const double bottom = c.y() + height / 2;

    // Drawn as skip back from the left edge, mirrored for forward.
    const double left = -total / 2;
    QPainterPath path;
    path.addRoundedRect(QRectF(left, top - c.y(), barWidth, height), 0.6, 0.6);
    for (int i = 0; i < 2; ++i) {
        const double tip = left + barWidth + i * triangle;
        QPolygonF polygon;
        polygon << QPointF(tip, 0.0) << QPointF(tip + triangle + 0.4, top - c.y())
                << QPointF(tip + triangle + 0.4, bottom - c.y());
        path.addPolygon(polygon);
        path.closeSubpath();
    }
    path.setFillRule(Qt::WindingFill);
    QTransform transform;
    transform.translate(c.x(), c.y());
    if (forward)
        transform.scale(-1.0, 1.0);
    return transform.map(path).simplified();
}

// A screen's four corners, drawn as brackets pointing out of it.
QPainterPath fullscreenSymbol(const QRectF& body) {
    const QPointF c = body.center();
    const double halfWidth = 6.0;
    const double halfHeight = 5.0;
    const double arm = 3.6;
    const double thickness = 1.8;

    QPainterPath corners;
    QPainterPathStroker stroker;
    stroker.setWidth(thickness);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setCapStyle(Qt::FlatCap);
    for (int sx = -1; sx <= 1; sx += 2) {
        for (int sy = -1; sy <= 1; sy += 2) {
            const QPointF corner(c.x() + sx * halfWidth, c.y() + sy * halfHeight);
            QPainterPath bracket;
            bracket.moveTo(corner.x() - sx * arm, corner.y());
            bracket.lineTo(corner);
            bracket.lineTo(corner.x(), corner.y() - sy * arm);
            corners.addPath(stroker.createStroke(bracket));
        }
    }
    // The screen in the middle.
    QPainterPath screen;
    screen.addRoundedRect(QRectF(c.x() - 2.6, c.y() - 1.9, 5.2, 3.8), 0.7, 0.7);
    corners.addPath(screen);
    corners.setFillRule(Qt::WindingFill);
    return corners.simplified();
}

enum class DarkKind { Stop, Previous, Next, Fullscreen };

QImage drawDarkButton(const QImage& backdrop, const QRect& slot, DarkKind kind, bool lit) {
    QImage image = backgroundAt(backdrop, slot);
    const int visibleWidth = kind == DarkKind::Next ? kNextVisibleWidth : slot.width();
    const QRectF body = bodyArea(slot, visibleWidth);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawDarkBody(painter, body, lit, kind == DarkKind::Fullscreen);
    QPainterPath symbol;
    switch (kind) {
        case DarkKind::Stop:
            symbol = stopSymbol(body);
            break;
        case DarkKind::Previous:
            symbol = skipSymbol(body, false);
            break;
        case DarkKind::Next:
            symbol = skipSymbol(body, true);
            break;
        case DarkKind::Fullscreen:
            symbol = fullscreenSymbol(body);
            break;
    }
    drawSymbol(painter, symbol, lit, kind != DarkKind::Fullscreen);
    painter.end();
    return image;
}

// The round blue play/pause button; pause shows two bars, otherwise a play triangle.
QImage drawPlayButton(const QImage& backdrop, bool pause, bool lit) {
    QImage image = backgroundAt(backdrop, kPlayRect);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(19.5, 18.5);
    const double radius = 16.0;
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);

    // A dark ring (and, lit, a blue halo) setting the button off the groove.
    painter.setPen(Qt::NoPen);
    if (lit) {
        for (int i = 3; i >= 1; --i) {
            const double grow = 0.4 + i * 0.45;
            painter.setBrush(withAlpha(kGlow, 34));
            painter.drawEllipse(circle.adjusted(-grow, -grow, grow, grow));
        }
    } else {
        painter.setBrush(QColor(0x06, 0x0a, 0x10, 150));
        painter.drawEllipse(circle.adjusted(-1.2, -0.8, 1.2, 1.6));
    }

    // The blue ball, lit from above.
    QRadialGradient ball(QPointF(centre.x(), centre.y() - radius * 0.55), radius * 1.6);
    if (lit) {
        ball.setColorAt(0.0, QColor(0x9c, 0xd6, 0xff));
        ball.setColorAt(0.45, QColor(0x4d, 0x9c, 0xf5));
        ball.setColorAt(1.0, QColor(0x22, 0x62, 0xc8));
    } else {
        ball.setColorAt(0.0, QColor(0x6c, 0xb6, 0xf8));
        ball.setColorAt(0.45, QColor(0x2f, 0x7a, 0xdc));
        ball.setColorAt(1.0, QColor(0x15, 0x45, 0x9a));
    }
    painter.setBrush(ball);
    painter.drawEllipse(circle);

    // The light rim.
    QLinearGradient rim(0.0, circle.top(), 0.0, circle.bottom());
    rim.setColorAt(0.0, lit ? QColor(0xe6, 0xf4, 0xff) : QColor(0xbc, 0xe0, 0xff));
    rim.setColorAt(1.0, lit ? QColor(0x7c, 0xc0, 0xff) : QColor(0x4a, 0x8c, 0xe0));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(rim), 1.3));
    painter.drawEllipse(circle.adjusted(0.65, 0.65, -0.65, -0.65));

    // A gloss over the top.
    const QRectF glossArea(centre.x() - radius * 0.68, centre.y() - radius * 0.86, radius * 1.36,
                           radius * 0.8);
    QLinearGradient gloss(0.0, glossArea.top(), 0.0, glossArea.bottom());
    gloss.setColorAt(0.0, QColor(255, 255, 255, lit ? 120 : 95));
    gloss.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gloss);
    painter.drawEllipse(glossArea);

    QPainterPath symbol;
    if (pause) {
        const double barWidth = 4.0;
        const double gap = 3.6;
        const double height = 13.0;
        const double top = centre.y() - height / 2;
        symbol.addRoundedRect(QRectF(centre.x() - gap / 2 - barWidth, top, barWidth, height), 1.0,
                              1.0);
        symbol.addRoundedRect(QRectF(centre.x() + gap / 2, top, barWidth, height), 1.0, 1.0);
    } else {
        // Set a little to the right: the triangle's weight lies left of its box's middle.
        symbol = playTriangle(centre, 12.0, 14.0, 1.4, 1.4);
    }
    painter.setBrush(QColor(0x08, 0x24, 0x5a, 110));
    painter.drawPath(symbol.translated(0.0, 1.0));
    painter.setBrush(QColor(0xff, 0xff, 0xff));
    painter.drawPath(symbol);
    painter.end();
    return image;
}

// A narrow light grey-blue strip with a small arrow in its middle.
QImage drawStrip(bool pointsRight) {
    QImage image(kStripWidth, kStripHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0.0, 0.0, kStripWidth, 0.0);
    fill.setColorAt(0.0, QColor(0xd6, 0xdf, 0xea));
    fill.setColorAt(0.5, QColor(0xc4, 0xcf, 0xdd));
    fill.setColorAt(1.0, QColor(0xa9, 0xb6, 0xc7));
    painter.fillRect(image.rect(), fill);
    // Faint ends at the top and bottom.
    painter.fillRect(QRect(0, 0, kStripWidth, 1), QColor(0xe6, 0xec, 0xf3));
    painter.fillRect(QRect(0, kStripHeight - 1, kStripWidth, 1), QColor(0x95, 0xa3, 0xb6));

    const double middle = kStripHeight / 2.0;
    const double tipX = pointsRight ? 4.0 : 1.0;
    const double baseX = pointsRight ? 1.5 : 3.5;
    QPolygonF arrow;
    arrow << QPointF(tipX, middle) << QPointF(baseX, middle - 3.0) << QPointF(baseX, middle + 3.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2c, 0x3a, 0x4e));
    painter.drawPolygon(arrow);
    painter.end();
    return image;
}

// The program's icon: a blue rounded square, lit from above like the lit buttons, with a white
// play triangle; transparent around it.
QImage drawProgramIcon() {
    constexpr int kSize = 128;
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    const QRectF area(10.0, 8.0, 108.0, 108.0);
    constexpr double kRadius = 24.0;
    QPainterPath body;
    body.addRoundedRect(area, kRadius, kRadius);

    // A soft shadow below the square.
    for (int i = 4; i >= 1; --i) {
        QPainterPath shade;
        const double grow = i * 1.2;
        shade.addRoundedRect(area.adjusted(-grow, -grow + 3.0, grow, grow + 3.0), kRadius + grow,
                             kRadius + grow);
        painter.setBrush(QColor(0x05, 0x0a, 0x14, 18));
        painter.drawPath(shade);
    }

    QLinearGradient fill(0.0, area.top(), 0.0, area.bottom());
    fill.setColorAt(0.0, QColor(0x5a, 0x9e, 0xec));
    fill.setColorAt(0.5, QColor(0x2c, 0x68, 0xc0));
    fill.setColorAt(1.0, QColor(0x1f, 0x4e, 0x98));
    painter.setBrush(fill);
    painter.drawPath(body);

    // The light rim, brightest at the top.
    QLinearGradient rim(0.0, area.top(), 0.0, area.bottom());
    rim.setColorAt(0.0, QColor(0xa8, 0xd4, 0xff, 230));
    rim.setColorAt(1.0, QColor(0x4f, 0xa8, 0xff, 150));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(rim), 2.0));
    QPainterPath rimPath;
    rimPath.addRoundedRect(area.adjusted(1.0, 1.0, -1.0, -1.0), kRadius - 1.0, kRadius - 1.0);
    painter.drawPath(rimPath);

    // A gloss over the upper half.
    const QRectF glossArea(area.left() + 5.0, area.top() + 4.0, area.width() - 10.0,
                           area.height() * 0.46);
    QPainterPath gloss;
    gloss.addRoundedRect(glossArea, kRadius - 5.0, kRadius - 5.0);
    QLinearGradient glossFill(0.0, glossArea.top(), 0.0, glossArea.bottom());
    glossFill.setColorAt(0.0, QColor(255, 255, 255, 80));
    glossFill.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glossFill);
    painter.drawPath(gloss);

    // The play triangle with rounded corners, set a little right of the middle where its weight
    // sits in the square's centre.
    const QPainterPath symbol = playTriangle(area.center(), 44.0, 50.0, 5.0, 8.0);
    painter.setBrush(QColor(0x08, 0x24, 0x5a, 110));
    painter.drawPath(symbol.translated(0.0, 2.5));
    painter.setBrush(QColor(0xff, 0xff, 0xff));
    painter.drawPath(symbol);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

bool writeImage(const QImage& image, const QString& path, const char* format) {
    QImageWriter writer(path, format);
    if (qstrcmp(format, "jpg") == 0)
        writer.setQuality(kJpegQuality);
    if (writer.write(image))
        return true;
    std::fprintf(stderr, "make-buttons: cannot write %s: %s\n", qPrintable(path),
                 qPrintable(writer.errorString()));
    return false;
}

// The backdrop as a 256-colour picture when it has that few colours, otherwise as it is.
QImage fewColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            colours.insert(image.pixel(x, y));
            if (colours.size() > 256)
                return image;
        }
    }
    return image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
}

// The 3x preview: the bar four times (plain with play, lit with play, plain with pause, lit with
// pause), each with the side strips at its left end.
bool writeSheet(const QDir& dir, const QString& path) {
    const auto load = [&dir](const char* name) { return QImage(dir.filePath(name)); };
    const QImage bar = load("controlbar.jpg");
    const QImage backdrop = load("buttons.png");
    const QImage left = load("left.jpg");
    const QImage right = load("right.jpg");
    if (bar.isNull() || backdrop.isNull() || left.isNull() || right.isNull())
        return false;

    constexpr int kWidth = 400;
    constexpr int kGap = 6;
    constexpr int kRows = 4;
    QImage sheet(kWidth, kRows * kBarHeight + (kRows + 1) * kGap, QImage::Format_RGB32);
    sheet.fill(QColor(0xf0, 0xf0, 0xf0));
    QPainter painter(&sheet);
    for (int row = 0; row < kRows; ++row) {
        const bool lit = row % 2 == 1;
        const bool pause = row >= 2;
        const int top = kGap + row * (kBarHeight + kGap);
        painter.drawImage(QRect(0, top, kWidth, kBarHeight), bar);
        painter.drawImage(4, top + 4, left);
        painter.drawImage(12, top + 4, right);
        const int origin = kWidth - kBackdropWidth;
        painter.drawImage(origin, top, backdrop);
        const QString suffix = lit ? QStringLiteral("hover.jpg") : QStringLiteral(".jpg");
        const auto place = [&](const QString& stem, const QRect& slot, int width) {
            const QImage button(dir.filePath(stem + suffix));
            painter.drawImage(QPoint(origin + slot.x(), top + slot.y()), button,
                              QRect(0, 0, width, slot.height()));
        };
        place(QStringLiteral("stop"), kStopRect, kStopRect.width());
        place(QStringLiteral("previous"), kPreviousRect, kPreviousRect.width());
        place(pause ? QStringLiteral("player") : QStringLiteral("player1"), kPlayRect,
              kPlayRect.width());
        place(QStringLiteral("next"), kNextRect, kNextVisibleWidth);
        place(QStringLiteral("fullscreen"), kFullscreenRect, kFullscreenRect.width());
    }
    painter.end();
    const QImage scaled = sheet.scaled(sheet.width() * 3, sheet.height() * 3);
    return writeImage(scaled, path, "png");
}

}  // namespace

int main(int argc, char** argv) {
    // Pictures are drawn without a screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Draws the pictures of the game player's control bar and the program's icon into OUTDIR."));
    parser.addHelpOption();
    const QCommandLineOption sheetOption(
        QStringLiteral("sheet"), QStringLiteral("Also write a 3x preview of the bar to FILE."),
        QStringLiteral("FILE"));
    parser.addOption(sheetOption);
    parser.addPositionalArgument(QStringLiteral("OUTDIR"),
                                 QStringLiteral("The folder to write the pictures into."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        std::fprintf(stderr, "make-buttons: one OUTDIR expected\n\n%s",
                     qPrintable(parser.helpText()));
        return 2;
    }

    QDir dir(parser.positionalArguments().first());
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "make-buttons: cannot make %s\n", qPrintable(dir.path()));
        return 1;
    }
    const auto path = [&dir](const char* name) { return dir.filePath(QString::fromLatin1(name)); };

    // The bar first; the groove takes its colours from the written bar, the buttons theirs from
    // the written groove.
    if (!writeImage(makeControlBar(), path("controlbar.jpg"), "jpg"))
        return 1;
    const QImage bar(path("controlbar.jpg"));
    if (!writeImage(fewColours(makeBackdrop(bar)), path("buttons.png"), "png"))
        return 1;
    const QImage backdrop = QImage(path("buttons.png")).convertToFormat(QImage::Format_RGB32);
    if (backdrop.isNull())
        return 1;

    // Each button in its plain state (NAME.jpg) and lit (NAMEhover.jpg).
    const auto writeButton = [&dir](const char* name, const QImage& plain, const QImage& lit) {
        const QString stem = QString::fromLatin1(name);
        return writeImage(plain, dir.filePath(stem + QStringLiteral(".jpg")), "jpg") &&
               writeImage(lit, dir.filePath(stem + QStringLiteral("hover.jpg")), "jpg");
    };
    const struct {
        const char* name;
        QRect slot;
        DarkKind kind;
    } darkButtons[] = {
        {"stop", kStopRect, DarkKind::Stop},
        {"previous", kPreviousRect, DarkKind::Previous},
        {"next", kNextRect, DarkKind::Next},
        {"fullscreen", kFullscreenRect, DarkKind::Fullscreen},
    };
    for (const auto& button : darkButtons) {
        if (!writeButton(button.name, drawDarkButton(backdrop, button.slot, button.kind, false),
                         drawDarkButton(backdrop, button.slot, button.kind, true)))
            return 1;
    }
    if (!writeButton("player", drawPlayButton(backdrop, true, false),
                     drawPlayButton(backdrop, true, true)) ||
        !writeButton("player1", drawPlayButton(backdrop, false, false),
                     drawPlayButton(backdrop, false, true)))
        return 1;
    if (!writeImage(drawStrip(false), path("left.jpg"), "jpg") ||
        !writeImage(drawStrip(true), path("right.jpg"), "jpg"))
        return 1;

    if (!writeImage(drawProgramIcon(), path("joyparlor.png"), "png"))
        return 1;

    if (parser.isSet(sheetOption) && !writeSheet(dir, parser.value(sheetOption))) {
        std::fprintf(stderr, "make-buttons: cannot write the preview\n");
        return 1;
    }
    return 0;
}
