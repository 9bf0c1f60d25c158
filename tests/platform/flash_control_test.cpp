// The Flash control with the real Ruffle player: movies written by the SWF writer show their
// colours on screen, stop and play again, replace each other, and survive a change of window.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdlib>
#include <memory>

#include "platform/flash_control.h"
#include "tests/support/temp_app_dir.h"
#include "tools/swf/swf_writer.h"

namespace {

using testing_support::WaitFor;

constexpr int kLoadTimeoutMs = 60000;  // the first movie also compiles Ruffle's wasm
constexpr int kChangeTimeoutMs = 15000;

// Share of sampled pixels (a grid over the picture) within a few steps of the colour.
double ShareNear(const QImage& image, QRgb colour) {
    int near = 0;
    int total = 0;
    for (int y = image.height() / 20; y < image.height(); y += image.height() / 10) {
        for (int x = image.width() / 20; x < image.width(); x += image.width() / 10) {
            const QRgb pixel = image.pixel(x, y);
            ++total;
            if (std::abs(qRed(pixel) - qRed(colour)) <= 24 &&
                std::abs(qGreen(pixel) - qGreen(colour)) <= 24 &&
                std::abs(qBlue(pixel) - qBlue(colour)) <= 24)
                ++near;
        }
    }
    return total == 0 ? 0.0 : double(near) / total;
}

QImage Frame(TShockwaveFlash& flash) {
    return flash.grab().toImage();
}

bool Shows(TShockwaveFlash& flash, QRgb colour) {
    return WaitFor([&] { return ShareNear(Frame(flash), colour) > 0.5; }, kLoadTimeoutMs);
}

// Waits until the picture differs from the given one: the movie moves.
bool Moves(TShockwaveFlash& flash, const QImage& from) {
    return WaitFor([&] { return Frame(flash) != from; }, kChangeTimeoutMs);
}

TShockwaveFlash::State StateOf(TShockwaveFlash& flash) {
    TShockwaveFlash::State state;
    bool done = false;
    flash.queryState([&](const TShockwaveFlash::State& answer) {
        state = answer;
        done = true;
    });
    EXPECT_TRUE(WaitFor([&] { return done; }));
    return state;
}

bool PageHidden(TShockwaveFlash& flash) {
    QVariant hidden;
    flash.view()->page()->runJavaScript(QStringLiteral("document.hidden"),
                                        [&](const QVariant& value) { hidden = value; });
    EXPECT_TRUE(WaitFor([&] { return hidden.isValid(); }));
    return hidden.toBool();
}

// Waits until the player says it is stopped, then checks that the picture stands still.
QImage StoppedFrame(TShockwaveFlash& flash) {
    EXPECT_TRUE(WaitFor([&] { return !StateOf(flash).playing; }));
    QTest::qWait(300);  // a frame already on its way may still arrive
    const QImage stopped = Frame(flash);
    QTest::qWait(600);
    EXPECT_TRUE(Frame(flash) == stopped) << "the picture changes while stopped";
    EXPECT_FALSE(StateOf(flash).playing);
    return stopped;
}

class FlashControlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window_.resize(400, 300);
        auto* layout = new QVBoxLayout(&window_);
        layout->setContentsMargins(0, 0, 0, 0);
        flash_ = new TShockwaveFlash(&window_);
        layout->addWidget(flash_);
    }

    void ShowWindow() {
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    // Writes a movie with this background into the program folder.
    QString WriteMovie(const QString& name, std::uint32_t background) {
        swf::Movie movie;
        movie.background = background;
        const QString path = appDir_.file(name);
        swf::writeMovieFile(QFile::encodeName(path).toStdString(), movie);
        return path;
    }

    testing_support::TempAppDir appDir_;
    QWidget window_;
    TShockwaveFlash* flash_ = nullptr;
};

TEST_F(FlashControlTest, PlaysStopsAndPlaysAgain) {
    // A name that needs escaping on its way into the page's script and URL.
    const QString path = WriteMovie(QStringLiteral("绿色 'game' \"#1\"?.swf"), 0x20C040);
    flash_->setMovie(path);  // before the host page is ready: the call waits for it
    ShowWindow();

    ASSERT_TRUE(Shows(*flash_, qRgb(0x20, 0xC0, 0x40)));
    EXPECT_EQ(flash_->Movie(), path);
    TShockwaveFlash::State state = StateOf(*flash_);
    EXPECT_TRUE(state.loaded);
    EXPECT_TRUE(state.playing);
    EXPECT_TRUE(state.url.startsWith(QLatin1String("file:///"))) << state.url.toStdString();
    EXPECT_TRUE(Moves(*flash_, Frame(*flash_)));

    flash_->Stop();
    const QImage stopped = StoppedFrame(*flash_);
    EXPECT_GT(ShareNear(stopped, qRgb(0x20, 0xC0, 0x40)), 0.5);  // still shown, not dropped
    EXPECT_TRUE(StateOf(*flash_).loaded);

    flash_->Play();
    EXPECT_TRUE(Moves(*flash_, stopped));
    EXPECT_TRUE(StateOf(*flash_).playing);

    // Stopped while hidden (another page of the main window shown): still stopped when shown
    // again, although the player itself resumes what played when it was hidden.
    window_.hide();
    ASSERT_TRUE(WaitFor([&] { return PageHidden(*flash_); }));
    flash_->Stop();
    window_.show();
    ASSERT_TRUE(WaitFor([&] { return !PageHidden(*flash_); }));
    SCOPED_TRACE("stopped while hidden");
    StoppedFrame(*flash_);
}

TEST_F(FlashControlTest, NewMovieReplacesTheOldOne) {
    ShowWindow();
    const QString green = WriteMovie(QStringLiteral("green.swf"), 0x20C040);
    const QString red = WriteMovie(QStringLiteral("red.swf"), 0xC02020);

    flash_->setMovie(green);
    ASSERT_TRUE(Shows(*flash_, qRgb(0x20, 0xC0, 0x40)));
    flash_->setMovie(red);
    ASSERT_TRUE(Shows(*flash_, qRgb(0xC0, 0x20, 0x20)));
    EXPECT_LT(ShareNear(Frame(*flash_), qRgb(0x20, 0xC0, 0x40)), 0.05);

    // The stand-by movie is found in the program folder by its bare name.
    const std::uint32_t standby = swf::standbyMovie().background;
    flash_->setMovie(QStringLiteral("brimlow.swf"));
    ASSERT_TRUE(Shows(*flash_, qRgb(standby >> 16, (standby >> 8) & 0xFF, standby & 0xFF)));
    EXPECT_EQ(flash_->Movie(), QStringLiteral("brimlow.swf"));

    // A relative path is taken from the current folder.
    const QString oldCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(appDir_.path()));
    flash_->setMovie(QStringLiteral("green.swf"));
    QDir::setCurrent(oldCurrent);
    ASSERT_TRUE(Shows(*flash_, qRgb(0x20, 0xC0, 0x40)));

    // A file that is not there leaves the control empty (black), without any message.
    const QString missing = appDir_.file(QStringLiteral("missing.swf"));
    flash_->setMovie(missing);
    ASSERT_TRUE(Shows(*flash_, qRgb(0, 0, 0)));
    EXPECT_EQ(flash_->Movie(), missing);
    EXPECT_EQ(StateOf(*flash_).url, QString());

    // So does a file that is no movie at all (Ruffle would show its error page).
    flash_->setMovie(green);
    ASSERT_TRUE(Shows(*flash_, qRgb(0x20, 0xC0, 0x40)));
    QFile page(appDir_.file(QStringLiteral("error-page.swf")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body>404 Not Found</body></html>");
    page.close();
    flash_->setMovie(page.fileName());
    ASSERT_TRUE(Shows(*flash_, qRgb(0, 0, 0)));
    EXPECT_EQ(StateOf(*flash_).url, QString());
}

TEST_F(FlashControlTest, KeepsPlayingWhenMovedToAnotherWindow) {
    ShowWindow();
    flash_->setMovie(WriteMovie(QStringLiteral("green.swf"), 0x20C040));
    ASSERT_TRUE(Shows(*flash_, qRgb(0x20, 0xC0, 0x40)));

    int pageLoads = 0;
    QObject::connect(flash_->view()->page(), &QWebEnginePage::loadStarted, &window_,
                     [&] { ++pageLoads; });
    bool marked = false;
    flash_->view()->page()->runJavaScript(QStringLiteral("window.samePage = true"),
                                          [&](const QVariant&) { marked = true; });
    ASSERT_TRUE(WaitFor([&] { return marked; }));

    // Into a window of its own (as for full screen) and back.
    QWidget other;
    other.resize(640, 480);
    auto* layout = new QVBoxLayout(&other);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(flash_);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    ASSERT_TRUE(Shows(*flash_, qRgb(0x20, 0xC0, 0x40)));
    EXPECT_TRUE(Moves(*flash_, Frame(*flash_)));

    window_.layout()->addWidget(flash_);
    other.hide();
    ASSERT_TRUE(Shows(*flash_, qRgb(0x20, 0xC0, 0x40)));
    EXPECT_TRUE(Moves(*flash_, Frame(*flash_)));
    EXPECT_TRUE(StateOf(*flash_).playing);

    EXPECT_EQ(pageLoads, 0);
    bool samePage = false;
    bool answered = false;
    flash_->view()->page()->runJavaScript(QStringLiteral("window.samePage === true"),
                                          [&](const QVariant& value) {
                                              samePage = value.toBool();
                                              answered = true;
                                          });
    ASSERT_TRUE(WaitFor([&] { return answered; }));
    EXPECT_TRUE(samePage);
}

}  // namespace
