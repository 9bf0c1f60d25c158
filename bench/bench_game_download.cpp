// A 50 MB game file from the loopback demo site: the program's game download (the whole body in
// memory, then written through a temporary file and marked in the catalogue) beside `curl -o` of
// the same file in the same run, with the program's peak memory.   bench_game_download [--runs N]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "data/catalogue_connection.h"
#include "platform/app_dir.h"
#include "tools/catalogue/catalogue_builder.h"
#include "workers/download_swf.h"
#include "workers/game_download_view.h"

namespace {

// 50 MiB: the size of the file written below and the size the downloaded file must reach.
constexpr qint64 kSize = 50LL * 1024 * 1024;

// Peak resident memory of this process since the last reset, in MiB.
double peakMiB() {
    // Reads the Linux process status file; when it cannot be read or has no VmHWM line, 0 is
    // returned.
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// Resets the high-water mark that peakMiB reads, so a run's peak counts from the moment of the
// reset.
void resetPeak() {
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Records what the download reports: progress calls are counted, and played, checked after each
// run, shows that the game reached PlayGame.
class CountingView final : public IGameDownloadView {
  public:
    void DownloadWorkBegin(qint64) override {}
    void DownloadWork(qint64) override { ++reports; }
    void PlayGame(const QString&, const QString&) override { played = true; }
    void QueuedDownloadDone() override {}
    int reports = 0;
    bool played = false;
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = bench::RunsArgument(argc, argv, 5);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    platform::SetAppDir(dir.path());
    QDir().mkpath(platform::SwfDir());
    QDir().mkpath(dir.filePath("site/flashfile"));
    {
        QFile game(dir.filePath("site/flashfile/big.swf"));
        game.open(QIODevice::WriteOnly);
        QByteArray block(1024 * 1024, 'x');
        // Each 1 MiB block begins with the .swf signature, so the file begins with it too; 50
        // blocks make kSize.
        block.replace(0, 3, "FWS");
        for (qint64 written = 0; written < kSize; written += block.size())
            game.write(block);
    }
    {
        // The catalogue holds the one game the download marks; its flashurl names the file written
        // under site/flashfile.
        fixtures::CatalogueBuilder b(dir.filePath("flash.mdb").toStdString());
        fixtures::Game game;
        game.id = 1;
        game.classname = "x";
        game.flashurl = "big.swf";
        b.addGame(game);
    }
    TCatalogueConnection catalogue;
    catalogue.Open(dir.filePath("flash.mdb"));
    // The site runs as a process of its own, so that its memory is not counted as ours.
    QProcess site;
    const QString root = bench::StartDemoSite(site, DEMO_SITE_EXE, dir.filePath("site"));
    if (root.isEmpty()) {
        std::fprintf(stderr, "the demo site did not start\n");
        return 1;
    }
    const QString url = root + "/flashfile/big.swf";
    CountingView view;
    SetGameDownloadView(&view);

    std::vector<double> ours, curl, peaks;
    const double baseline = peakMiB();
    for (int run = 0; run < runs; ++run) {
        // Removing the earlier copy makes every run a full download of all 50 MiB.
        QFile::remove(platform::SwfDir() + "big.swf");
        std::atomic<bool> busy{false};
        bool ended = false;
        auto* download = new TDownloadSwf;
        download->Url = url;
        download->LocalFile = platform::SwfDir() + "big.swf";
        download->GameId = "1";
        download->SwfDownloadBusy = &busy;
        download->Catalogue = &catalogue;
        // The loop below keeps handling events until OnTerminate has set ended.
        download->OnTerminate = [&](TThread*) { ended = true; };
        // The reset comes right before the download, so each entry of peaks is the rise during
        // that run alone.
        resetPeak();
        const double before = peakMiB();
        QElapsedTimer timer;
        timer.start();
        download->Resume();
        while (!ended)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        ours.push_back(timer.nsecsElapsed() / 1e6);
        peaks.push_back(peakMiB() - before);
        // A run counts only when the game was played and the stored file has all 50 MiB; otherwise
        // the program ends with 1.
        if (!view.played || QFile(platform::SwfDir() + "big.swf").size() != kSize) {
            std::fprintf(stderr, "the download did not complete\n");
            return 1;
        }

        timer.restart();
        // curl fetches the same URL into another file in the same run, for the ratio printed
        // below.
        QProcess::execute("curl", {"--silent", "--fail", "-o", dir.filePath("curl.swf"), url});
        curl.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("50 MiB game file from the loopback site, %d runs, medians\n", runs);
    std::printf(
        "program's download (memory, temporary file, rename, catalogue): %.0f ms, %d progress "
        "reports\n",
        bench::Median(ours), view.reports / runs);
    std::printf("curl -o, same file: %.0f ms; ratio %.2f\n", bench::Median(curl),
                bench::Median(ours) / bench::Median(curl));
    std::printf("peak memory: %.0f MiB before, %.0f MiB more during the download\n", baseline,
                bench::Median(peaks));
    // The site process is ended and waited for before the normal return.
    site.terminate();
    site.waitForFinished();
    return 0;
}
