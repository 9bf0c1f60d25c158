// The thumbnail grid at full size, on a catalogue of 200,000 games in 1,000 categories:
//  1. from the click on a category to a fully shown page of 50 cached thumbnails, and how long
//     the UI thread was busy for it;
//  2. 50 missing thumbnails fetched from a loopback game site until all are shown, beside
//     `curl --parallel --parallel-max 20` fetching the same 50 URLs.
// Prints the median of several runs of each (BENCH_VERBOSE=1 prints every run of the second).
//   bench_thumbnails [--runs N]
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/pages/category_page.h"
#include "app/shared_state.h"
#include "app/thumbnail_model.h"
#include "bench/bench_support.h"
#include "data/catalogue_connection.h"
#include "data/sql_compose.h"
#include "platform/app_dir.h"
#include "platform/web_profile.h"
#include "tools/catalogue/demo_catalogue.h"
#include "tools/site/demo_site.h"
#include "ui_MainForm.h"

namespace {

// Adds up the time the UI thread spends handling events (posted calls of the workers, paints,
// timers): its busy time, as opposed to waiting for something to do.
class TimedApplication final : public QApplication {
  public:
    using QApplication::QApplication;
    double busyMs = 0;

    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --depth_;
            return handled;
        }
        QElapsedTimer timer;
        timer.start();
        const bool handled = QApplication::notify(receiver, event);
        busyMs += timer.nsecsElapsed() / 1e6;
        --depth_;
        return handled;
    }

  private:
    int depth_ = 0;
};

struct Timing {
    double totalMs;
    double uiBusyMs;
};

QByteArray jpegPicture(int seed) {
    QImage image(120, 70, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed * 37 % 360, 200, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

class Bench {
  public:
    Bench(TCatalogueConnection& catalogue) : catalogue_(catalogue) {
        ui_.setupUi(&window_);
        page_ = std::make_unique<TCategoryPage>(ui_, state_, catalogue_);
        window_.show();
    }

    // Chooses the category and runs the event loop until every row has its picture. The UI
    // thread's busy time is the choice itself plus the handling of every event meanwhile.
    Timing choose(const QString& category) {
        auto* app = static_cast<TimedApplication*>(QCoreApplication::instance());
        QElapsedTimer total;
        total.start();
        const double busyBefore = app->busyMs;
        page_->SelectCategory(category);
        const double choosing = total.nsecsElapsed() / 1e6;
        TThumbnailModel& grid = page_->Thumbnails();
        auto complete = [&] {
            if (!ui_.lsvPics->updatesEnabled() || grid.rowCount() == 0)
                return false;
            for (int r = 0; r < grid.rowCount(); ++r)
                if (!grid.HasPicture(r))
                    return false;
            return true;
        };
        while (!complete()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            if (total.elapsed() > 60000) {
                std::fprintf(stderr, "the page did not complete\n");
                std::exit(1);
            }
        }
        return {total.nsecsElapsed() / 1e6, choosing + app->busyMs - busyBefore};
    }

  private:
    TCatalogueConnection& catalogue_;
    QMainWindow window_;
    Ui::TfrmMain ui_;
    TSharedState state_;
    std::unique_ptr<TCategoryPage> page_;
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = bench::RunsArgument(argc, argv, 9);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::RegisterUrlSchemes();
    TimedApplication app(argc, argv);

    QTemporaryDir dir;
    platform::SetAppDir(dir.path());
    QDir().mkpath(platform::PicDir());
    const QString path = dir.filePath("flash.mdb");
    demo::writeLargeCatalogue(path.toStdString(), demo::largeCounts(200000, 1000),
                              demo::kDefaultSeed);
    TCatalogueConnection catalogue;
    catalogue.Open(path);

    // Two categories with cached first pages, chosen in turn; a third whose pictures come from
    // the site.
    TRecordset names = catalogue.Execute("select classname from flash group by classname limit 3");
    QStringList categories;
    for (; !names.Eof(); names.MoveNext())
        categories << names.Fields(0).AsString();
    QTemporaryDir siteDir;
    QDir().mkpath(siteDir.filePath("flashpic"));
    QStringList missingUrls;
    demosite::DemoSite site(siteDir.path().toStdString());
    site.start(0);
    qputenv("JOYPARLOR_SITE", QByteArray::fromStdString(site.baseUrl()));
    QList<int> missingIds;
    for (int c = 0; c < 3; ++c) {
        TRecordset rs = catalogue.Execute("select top 50 id, pic from flash where classname = " +
                                          sql::Text(categories[c]) + " order by id");
        for (int seed = 0; !rs.Eof(); rs.MoveNext(), ++seed) {
            const QString pic = rs.Fields("pic").AsString();
            const QByteArray bytes = jpegPicture(seed);
            const QString target =
                c < 2 ? platform::PicDir() + pic : siteDir.filePath("flashpic/" + pic);
            QFile f(target);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            if (c < 2) {
                catalogue.Execute("update flash set PicIsLoad = true where id = " +
                                  rs.Fields("id").AsString());
            } else {
                missingIds << rs.Fields("id").AsInteger();
                missingUrls << QString::fromStdString(site.baseUrl()) + "/flashpic/" + pic;
            }
        }
    }

    Bench bench(catalogue);
    std::vector<double> cachedTotal, cachedBusy, fetchedTotal, fetchedBusy, curlTotal;
    bench.choose(categories[1]);  // warm-up
    for (int run = 0; run < runs; ++run) {
        const Timing t = bench.choose(categories[run % 2]);
        cachedTotal.push_back(t.totalMs);
        cachedBusy.push_back(t.uiBusyMs);
    }
    for (int run = 0; run < runs; ++run) {
        // Forget the pictures of the third category, then choose it.
        for (int id : missingIds)
            catalogue.Execute(
                QStringLiteral("update flash set PicIsLoad = false where id = %1").arg(id));
        for (const QString& url : missingUrls)
            QFile::remove(platform::PicDir() + url.section('/', -1));
        bench.choose(categories[run % 2]);
        const Timing t = bench.choose(categories[2]);
        fetchedTotal.push_back(t.totalMs);

        fetchedBusy.push_back(t.uiBusyMs);
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            std::fprintf(stderr, "run %d: %.1f ms\n", run, t.totalMs);

        QStringList curlArguments{"--silent", "--fail", "--parallel", "--parallel-max", "20"};
        for (const QString& url : missingUrls)
            curlArguments << url << "--output"
                          << "/dev/null";
        QElapsedTimer timer;
        timer.start();
        QProcess curl;
        curl.start("curl", curlArguments);
        curl.waitForFinished(60000);
        curlTotal.push_back(timer.nsecsElapsed() / 1e6);
    }

    std::printf("catalogue: 200000 games in 1000 categories; %d runs, medians\n", runs);
    std::printf(
        "page of 50 cached thumbnails: click to fully shown %.1f ms, UI thread busy %.1f ms\n",
        bench::Median(cachedTotal), bench::Median(cachedBusy));
    std::printf(
        "page of 50 missing thumbnails from the loopback site: %.1f ms (UI thread busy %.1f ms)\n",
        bench::Median(fetchedTotal), bench::Median(fetchedBusy));
    std::printf("curl --parallel --parallel-max 20, same 50 URLs: %.1f ms; ratio %.2f\n",
                bench::Median(curlTotal), bench::Median(fetchedTotal) / bench::Median(curlTotal));
    return 0;
}
