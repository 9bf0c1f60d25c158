// The update download of a start: a 20 MiB update file and its signature from the loopback demo
// site, checked and stored by a "Count" thread, beside `curl -o` of the same two files in the
// same run; the signature check alone; and making the program the opener of .swf files.
//   bench_update [--runs N]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "bench/bench_support.h"
#include "data/catalogue_connection.h"
#include "data/config.h"
#include "platform/app_dir.h"
#include "services/swf_association.h"
#include "services/sys_thread.h"
#include "services/update_signature.h"
#include "tools/catalogue/catalogue_builder.h"
#include "tools/update/update_signing.h"

namespace {

// 20 MiB: the size the stored u.run must have after each run.
constexpr qint64 kSize = 20LL * 1024 * 1024;

void writeFile(const QString& path, const QByteArray& bytes) {
    // Makes the parent folders first, so files deep under site/ or the XDG folders can be written.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

double msSince(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = bench::RunsArgument(argc, argv, 5);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    platform::SetAppDir(dir.path());

    QByteArray update(kSize, '\0');
    for (qint64 i = 0; i < kSize; ++i)
        update[i] = char(i * 2654435761u >> 13);
    const update_signing::KeyPair keys = update_signing::MakeKeyPair();
    const QByteArray signature = update_signing::Sign(update, keys.secretKey);
    // The public key reaches the program as hex through JOYPARLOR_UPDATE_KEY, and the check
    // further down reads it back through UpdatePublicKey.
    qputenv("JOYPARLOR_UPDATE_KEY", keys.publicKey.toHex());
    // update.xml, u.run and u.run.sig sit under joyparlor/update of the site, the same paths curl
    // fetches below.
    writeFile(dir.filePath("site/joyparlor/update/update.xml"), "1.1|u.run|x");
    writeFile(dir.filePath("site/joyparlor/update/u.run"), update);
    writeFile(dir.filePath("site/joyparlor/update/u.run.sig"), signature);

    QProcess site;
    const QString root = bench::StartDemoSite(site, DEMO_SITE_EXE, dir.filePath("site"));
    if (root.isEmpty()) {
        std::fprintf(stderr, "the demo site did not start\n");
        return 1;
    }
    // JOYPARLOR_SITE sends the program's site requests to the loopback site.
    qputenv("JOYPARLOR_SITE", root.toUtf8());

    std::vector<double> ours, curl, verify;
    for (int run = 0; run < runs; ++run) {
        // Removing the stored update makes each run download and store it again.
        QFile::remove(dir.filePath("u.run"));
        // Each run gets a new catalogue with one config row; the builder is a temporary, gone at
        // the end of this statement and before the catalogue is opened.
        fixtures::CatalogueBuilder(dir.filePath("flash.mdb").toStdString())
            .addConfig(fixtures::ConfigRow());
        TCatalogueConnection catalogue;
        catalogue.Open(dir.filePath("flash.mdb"));
        TConfig config;
        LoadConfigRecord(catalogue, config);
        // Config is global and points at this run's local config; it is set back to null after the
        // run, before config goes out of scope.
        Config = &config;
        bool ended = false;
        auto* thread = new TSysThread;
        // The Count mode does the report, version check, download, signature check and store that
        // this timing is printed for.
        thread->Mode = QStringLiteral("Count");
        thread->Url = root + "/joyparlor/joyparlorcount/count.asp";
        thread->Catalogue = &catalogue;
        thread->OnTerminate = [&](TThread*) { ended = true; };
        QElapsedTimer timer;
        timer.start();
        thread->Resume();
        // Events are handled until OnTerminate has set ended.
        while (!ended)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        ours.push_back(msSince(timer));
        Config = nullptr;
        // A stored u.run of the full 20 MiB shows that the update passed its check; anything else
        // ends the program with 1.
        if (QFile(dir.filePath("u.run")).size() != kSize) {
            std::fprintf(stderr, "the update was not stored\n");
            return 1;
        }

        timer.restart();
        // One curl call with three -o pairs fetches the same three files, for the ratio printed
        // below.
        QProcess::execute("curl", {"--silent", "--fail", "-o", dir.filePath("curl.xml"),
                                   root + "/joyparlor/update/update.xml", "-o",
                                   dir.filePath("curl.run"), root + "/joyparlor/update/u.run", "-o",
                                   dir.filePath("curl.sig"), root + "/joyparlor/update/u.run.sig"});
        curl.push_back(msSince(timer));

        timer.restart();
        // Times the signature check alone on the bytes in memory, with the key read back from the
        // environment set above.
        if (!IsSignedBy(update, signature, UpdatePublicKey()))
            return 1;
        verify.push_back(msSince(timer));
    }
    std::printf("20 MiB update file from the loopback site, %d runs, medians\n", runs);
    std::printf("report, version check, download, signature check, store: %.0f ms\n",
                bench::Median(ours));
    std::printf("curl -o of the document, the file and its signature: %.0f ms; ratio %.2f\n",
                bench::Median(curl), bench::Median(ours) / bench::Median(curl));
    std::printf("the signature check alone: %.1f ms\n", bench::Median(verify));

    // The .swf association in folders of its own: once where the system knows the type, once
    // where the user's MIME database is made for it.
    std::vector<double> known, defined;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir xdg;
        // Each run gets new XDG folders, so the association starts from nothing every time.
        qputenv("XDG_DATA_HOME", xdg.filePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", xdg.filePath("config").toUtf8());
        // A system MIME glob that maps *.swf to a type makes this the case where the type is
        // known.
        writeFile(xdg.filePath("system/mime/globs2"),
                  "50:application/vnd.adobe.flash.movie:*.swf\n");
        qputenv("XDG_DATA_DIRS", xdg.filePath("system").toUtf8());
        QElapsedTimer timer;
        timer.start();
        TSysCommon::AssignSwfFile(QCoreApplication::applicationFilePath());
        known.push_back(msSince(timer));

        QTemporaryDir bare;
        // The second case points data home and data dirs at empty folders, so the type has to be
        // defined; XDG_CONFIG_HOME still points into xdg's folder.
        qputenv("XDG_DATA_HOME", bare.filePath("data").toUtf8());
        qputenv("XDG_DATA_DIRS", bare.filePath("system").toUtf8());
        timer.restart();
        TSysCommon::AssignSwfFile(QCoreApplication::applicationFilePath());
        defined.push_back(msSince(timer));
    }
    std::printf(
        ".swf association: %.1f ms with the type known, %.1f ms defining it "
        "(update-mime-database)\n",
        bench::Median(known), bench::Median(defined));
    // The site process is ended and waited for before the normal return.
    site.terminate();
    site.waitForFinished();
    return 0;
}
