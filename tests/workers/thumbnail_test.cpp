// Thumbnail files without the window: decoding by the first bytes, damaged files, and the
// download into the cache folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "tests/support/loopback_server.h"
#include "tests/support/pictures.h"
#include "workers/download_pic.h"
#include "workers/show_pic_thread.h"

namespace {

// ASSERT_TRUE inside a void helper returns only from this helper; gtest still records the failure
// against the running test.
void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Allows a difference below 12 in each of red, green and blue, since the decoded colour can drift
// from the one drawn. Alpha is not compared. Example: (193, 45, 38) against (200, 40, 40) differs
// by 7, 5 and 2, so it matches.
bool near(QRgb a, QColor b) {
    return qAbs(qRed(a) - b.red()) < 12 && qAbs(qGreen(a) - b.green()) < 12 &&
           qAbs(qBlue(a) - b.blue()) < 12;
}

TEST(LoadThumb, ChoosesTheDecoderByTheFirstBytesAndRefusesDamagedFiles) {
    QTemporaryDir dir;
    const QByteArray jpeg = testing_support::JpegPicture(QColor(200, 40, 40), {100, 50});
    const QByteArray gif = testing_support::GifPicture(QColor(40, 200, 40), {200, 100});
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize size;  // invalid: no picture
        QColor colour;
    };
    // The first two cases give each file the wrong extension for its bytes, so they pass only if
    // the decoder is picked from the content. An empty QSize marks a case whose result must be a
    // null image.
    const Case cases[] = {
        {"jpeg-named.gif", jpeg, {100, 50}, QColor(200, 40, 40)},
        {"gif-named.jpg", gif, {200, 100}, QColor(40, 200, 40)},
        {"truncated.jpg", jpeg.left(jpeg.size() / 2), {}, {}},
        {"damaged.gif", QByteArray("GIF89a") + QByteArray(40, '\x7f'), {}, {}},
        {"header-only.jpg", QByteArray("\xFF\xD8\xFF\xE0", 4), {}, {}},
        {"picture.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, '\0'), {}, {}},
        {"empty.jpg", QByteArray(), {}, {}},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(c.name);
        write(path, c.bytes);
        const QImage picture = TShowPicThread::LoadThumb(path);
        // A default QSize is (-1, -1) and therefore invalid, which selects the refusal branch.
        if (!c.size.isValid()) {
            EXPECT_TRUE(picture.isNull()) << c.name;
            continue;
        }
        ASSERT_FALSE(picture.isNull()) << c.name;
        EXPECT_EQ(picture.size(), c.size) << c.name;
        EXPECT_TRUE(near(picture.pixel(5, 5), c.colour)) << c.name;
    }
    // A path that was never written must also give a null image rather than fail the call.
    EXPECT_TRUE(TShowPicThread::LoadThumb(dir.filePath("missing.jpg")).isNull());
}

TEST(Download, WritesTheWholeFileOrNothing) {
    testing_support::LoopbackServer site;
    const std::string body(200000, 'p');
    // inFlight counts the requests inside the handler right now, and together keeps the highest
    // count seen.
    std::atomic<int> inFlight{0};
    std::atomic<int> together{0};
    site.routes().Get("/flashpic/a.jpg", [&](const httplib::Request&, httplib::Response& res) {
        // The 200 ms sleep keeps the first request inside while the second arrives, so a peak of 2
        // shows that the two downloads overlapped.
        together = std::max(together.load(), ++inFlight);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        --inFlight;
        res.set_content(body, "image/jpeg");
    });
    site.routes().Get("/flashpic/cut.jpg", [&](const httplib::Request&, httplib::Response& res) {
        // Announces more than it sends: the transfer ends early.
        res.set_content_provider(1000000, "image/jpeg",
                                 [](size_t offset, size_t, httplib::DataSink& sink) {
                                     // The first call, at offset 0, sends 4 of the 1000000 bytes
                                     // announced. Any later call returns false, which ends the
                                     // response short.
                                     if (offset > 0)
                                         return false;
                                     sink.write("part", 4);
                                     return true;
                                 });
    });
    site.start();
    QTemporaryDir dir;
    const QString file = dir.filePath("a.jpg");

    // Two downloads of the same picture at once (the same page loaded twice) both succeed, and
    // the file is whole.
    bool first = false, second = false;
    // Both threads write the same target path at the same time.
    std::thread a([&] {
        first = TDownLoadPic::Download(QString::fromStdString(site.url("/flashpic/a.jpg")), file);
    });
    std::thread b([&] {
        second = TDownLoadPic::Download(QString::fromStdString(site.url("/flashpic/a.jpg")), file);
    });
    a.join();
    b.join();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(together.load(), 2);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The whole 200000-byte body must be present, with nothing interleaved from the two writers.
    EXPECT_EQ(written.readAll().toStdString(), body);

    // Failures leave nothing under the name, and nothing beside it.
    const struct {
        std::string url;
        const char* name;
    } failures[] = {
        {site.url("/flashpic/missing.jpg"), "missing.jpg"},
        {site.url("/flashpic/cut.jpg"), "cut.jpg"},
        {"http://127.0.0.1:" + std::to_string(testing_support::ClosedPort()) + "/flashpic/x.jpg",
         "x.jpg"},
    };
    for (const auto& f : failures) {
        EXPECT_FALSE(TDownLoadPic::Download(QString::fromStdString(f.url), dir.filePath(f.name)))
            << f.url;
        EXPECT_FALSE(QFile::exists(dir.filePath(f.name))) << f.url;
    }
    // Only a.jpg may remain, so a failed download must not leave a partial or side file in the
    // folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"a.jpg"}));
}

}  // namespace
