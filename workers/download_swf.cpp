#include "workers/download_swf.h"

#include <QSaveFile>
#include <QScopeGuard>

#include "data/catalogue_connection.h"
#include "data/sql_compose.h"
#include "platform/app_dir.h"
#include "platform/file_names.h"
#include "platform/http_client.h"
#include "workers/game_download_view.h"

namespace {

IGameDownloadView* currentView = nullptr;

// Runs fn with the window's download view on the UI thread, if the window is there.
void onView(const std::function<void(IGameDownloadView&)>& fn) {
    TThread::Synchronize([&] {
        if (IGameDownloadView* view = GameDownloadView())
            fn(*view);
    });
}

}  // namespace

IGameDownloadView* GameDownloadView() {
    return currentView;
}
void SetGameDownloadView(IGameDownloadView* view) {
    currentView = view;
}

QString ProgressPercent(qint64 position, qint64 maximum) {
    if (maximum <= 0)
        return QStringLiteral("0%");
    return QString::number(std::clamp<qint64>(position, 0, maximum) * 100 / maximum) +
           QLatin1Char('%');
}

TDownloadSwf::TDownloadSwf() {
    FreeOnTerminate = true;
}

void TDownloadSwf::Execute() {
    if (Queued)
        DownloadQueued();
    else
        DownloadAndPlay();
}

bool TDownloadSwf::fetchAndStore(bool showProgress) {
    // A file name from the catalogue that would leave the cache folder is refused like a
    // failed transfer.
    const QString cache = platform::SwfDir();
    if (!LocalFile.startsWith(cache) || !platform::IsPlainFileName(LocalFile.mid(cache.size())))
        return false;
    THttpClient http;
    qint64 announced = -1;
    qint64 lastShown = -1;
    if (showProgress) {
        http.OnWorkBegin = [&](qint64 size) {
            announced = size;
            onView([size](IGameDownloadView& view) { view.DownloadWorkBegin(size); });
        };
        // The window hears of a new whole percent, or of every 64 KiB when no size was
        // announced: not of every packet.
        http.OnWork = [&](qint64 received) {
            const qint64 step = announced > 0 ? received * 100 / announced : received / 65536;
            if (step == lastShown)
                return;
            lastShown = step;
            onView([received](IGameDownloadView& view) { view.DownloadWork(received); });
        };
    }
    QByteArray body;
    try {
        body = http.Get(Url);
    } catch (const EHttpError&) {
        return false;
    }
    // The whole file arrived: it goes in under its name in one rename.
    QSaveFile file(LocalFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit())
        return false;
    try {
        Catalogue->Execute(QStringLiteral("update flash set SwfIsLoad = true where id = ") +
                           sql::Number(GameId));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void TDownloadSwf::DownloadAndPlay() {
    bool expected = false;
    const bool claimed = SwfDownloadBusy->compare_exchange_strong(expected, true);
    // Whatever happens, a download that is not queued clears the flag when it ends.
    const auto release = qScopeGuard([this] { *SwfDownloadBusy = false; });
    if (!fetchAndStore(claimed))
        return;
    const QString id = GameId, path = LocalFile;
    onView([&](IGameDownloadView& view) { view.PlayGame(id, path); });
}

void TDownloadSwf::DownloadQueued() {
    if (fetchAndStore(false))
        onView([](IGameDownloadView& view) { view.QueuedDownloadDone(); });
}
