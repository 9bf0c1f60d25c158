/*
 * Runs one page load off the UI thread: the constructor starts the worker, which queries one page
 * of a category's games, adds each game to the grid, and either shows its cached thumbnail or
 * queues a download task in a pool. Every change to the grid goes through onCurrentPage, which
 * runs it on the UI thread only while the view still reports this load number as current; from the
 * first refusal the load stops. The thumbnail loaders are static so the download tasks reuse them,
 * and they pick the decoder from the file's first bytes.
 */
#include "workers/show_pic_thread.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <cstring>
#include <vector>

#include "data/catalogue_connection.h"
#include "data/paged_data_set.h"
#include "data/sql_compose.h"
#include "platform/app_dir.h"
#include "platform/file_names.h"
#include "platform/jpeg_decoder.h"
#include "platform/site.h"
#include "workers/download_pic.h"
#include "workers/thumbnail_view.h"

namespace {

IThumbnailView* currentView = nullptr;

// Copies UTF-8 text into a fixed field; false when it does not fit.
template <size_t N>
bool fill(char (&field)[N], const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // The check keeps one byte free for the terminator: for GameId[33] at most 32 bytes are taken.
    // memcpy copies no terminator, so this relies on the record having been zero-filled.
    if (size_t(bytes.size()) >= N)
        return false;
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
    return true;
}

struct PageRow {
    QString id;
    QString flashname;
    QString pic;
    bool picIsLoad;
};

}  // namespace

IThumbnailView* ThumbnailView() {
    return currentView;
}
void SetThumbnailView(IThumbnailView* view) {
    currentView = view;
}

TShowPicThread::TShowPicThread(TCatalogueConnection& catalogue, QString className, int page,
                               int loadNumber)
    : catalogue_(catalogue),
      className_(std::move(className)),
      page_(page),
      loadNumber_(loadNumber) {
    FreeOnTerminate = true;
    // Resume comes last, after the member initialisers, so Execute sees every field set.
    Resume();
}

void TShowPicThread::Execute() {
    LoadPage(className_, page_);
}

bool TShowPicThread::onCurrentPage(const std::function<void(IThumbnailView&)>& fn) const {
    bool current = false;
    Synchronize([&] {
        IThumbnailView* view = ThumbnailView();
        // A null view, which happens once the window has unregistered, counts as superseded.
        current = view && view->IsCurrentLoad(loadNumber_);
        if (current)
            fn(*view);
    });
    return current;
}

void TShowPicThread::LoadPage(const QString& className, int page) {
    // The pool is released by this worker unless it is started; a started pool releases itself.
    auto pool = std::make_unique<TJoyparlorThreadPool>(catalogue_);
    bool superseded = false;
    try {
        std::vector<PageRow> rows;
        int gameCount = 0;
        int pageCount = 0;
        {
            TPagedDataSet pageQuery(
                catalogue_,
                QStringLiteral(
                    "select id, flashname, pic, PicIsLoad from flash where classname = ") +
                    sql::Text(className));
            pageQuery.Open(PageSize, page);
            gameCount = pageQuery.RecordCount();
            pageCount = pageQuery.PageCount();
            // The loop stops after PageSize rows even if the recordset yields more.
            for (TRecordset& rs = pageQuery.Recordset();
                 !rs.Eof() && rows.size() < size_t(PageSize); rs.MoveNext())
                rows.push_back({rs.Fields(QStringLiteral("id")).AsString(),
                                rs.Fields(QStringLiteral("flashname")).AsString(),
                                rs.Fields(QStringLiteral("pic")).AsString(),
                                rs.Fields(QStringLiteral("PicIsLoad")).AsBoolean()});
            pageQuery.Close();
        }

        superseded = !onCurrentPage(
            [&](IThumbnailView& view) { view.ShowPageInfo(page, pageCount, gameCount); });
        // Keys count down from the game total: with 120 games the rows get 119, 118, and so on.
        int key = gameCount - 1;
        int queued = 0;
        const QString site = platform::SiteBaseUrl();
        const QString picDir = platform::PicDir();
        for (size_t i = 0; i < rows.size() && !superseded; ++i, --key) {
            const PageRow& row = rows[i];
            int at = -1;
            // Once this is false, at stays -1 and the loop ends without another call.
            superseded = !onCurrentPage(
                [&](IThumbnailView& view) { at = view.AddItem(row.id, row.flashname); });
            // A pic that is no plain file name never becomes a path: listed without a picture.
            if (superseded || !platform::IsPlainFileName(row.pic))
                continue;
            if (row.picIsLoad) {
                ShowThumb(picDir + row.pic, row.id, at);
                continue;
            }
            TPicTask task;
            // Zeroing first makes every field filled below zero-terminated.
            std::memset(&task, 0, sizeof task);
            task.Row = at;
            // A thumbnail whose address or path does not fit its field is not fetched rather
            // than fetched to a cut name.
            if (fill(task.Url, site + QStringLiteral("/flashpic/") + row.pic) &&
                fill(task.LocalFile, picDir + row.pic) && fill(task.GameId, row.id)) {
                AddTask(key, task, pool->TaskList);
                ++queued;
            }
        }
        // A pool with nothing queued, or one belonging to a superseded load, is never started and
        // is destroyed with the unique_ptr.
        if (queued > 0 && !superseded) {
            TJoyparlorThreadPool* started = pool.release();
            started->FreeOnFinish = true;
            started->Start();
        }
    } catch (...) {
        // A failed page load starts no download; the emptied list is still redrawn below.
    }
    // This runs after the catch, so a load that threw still closes the grid's update.
    if (!superseded)
        onCurrentPage([](IThumbnailView& view) { view.EndPage(); });
}

void TShowPicThread::ShowThumb(const QString& fileName, const QString& gameId, int row) {
    const QImage picture = LoadThumb(fileName);
    if (picture.isNull())
        return;
    // Capturing by reference is sound because Synchronize waits for the call; the check of whether
    // the row still holds the game is left to PutThumb.
    Synchronize([&] {
        if (IThumbnailView* view = ThumbnailView())
            view->PutThumb(row, gameId, picture);
    });
}

QImage TShowPicThread::LoadThumb(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray stream = file.readAll();
    // The JPEG start-of-image marker and the first two letters of the GIF signature select the
    // decoder; any other file yields a null image, which ShowThumb skips.
    if (stream.startsWith("\xFF\xD8"))
        return LoadJpeg(stream);
    if (stream.startsWith("GI"))
        return LoadGif(stream);
    return QImage();
}

QImage TShowPicThread::LoadJpeg(const QByteArray& stream) {
    return platform::DecodeJpeg(stream);
}

QImage TShowPicThread::LoadGif(const QByteArray& stream) {
    QBuffer buffer;
    buffer.setData(stream);
    QImageReader reader(&buffer, "gif");
    // The pixel count is computed in 64 bits, and anything above 16 Mi pixels is refused before
    // decoding: 4096 by 4096 is exactly the limit and passes, while 4097 by 4096 is refused.
    if (!reader.canRead() ||
        reader.size().width() * qint64(reader.size().height()) > 16LL * 1024 * 1024)
        return QImage();
    QImage picture;
    if (!reader.read(&picture))
        return QImage();
    return picture;
}
