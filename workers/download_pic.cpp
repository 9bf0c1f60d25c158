/*
 * Fills each slot of the thumbnail pool from one queued TPicTask record, and each filled task then
 * downloads its picture, shows it in its grid row and marks the game's thumbnail as cached in the
 * catalogue.
 */
#include "workers/download_pic.h"

#include "data/catalogue_connection.h"
#include "data/sql_compose.h"
#include "platform/http_client.h"
#include "workers/show_pic_thread.h"

TJoyparlorThreadPool::TJoyparlorThreadPool(TCatalogueConnection& catalogue)
    : catalogue_(catalogue) {
    TaskClass = &TaskClassOf<TDownLoadPic>;
    ThreadCount = 20;
}

void TJoyparlorThreadPool::InitTask(qint32 slot, TTaskItem& item) {
    THTTPtaskPool::InitTask(slot, item);
    // The slot holds a TDownLoadPic because the constructor set that class as TaskClass.
    auto* task = static_cast<TDownLoadPic*>(Tasks[size_t(slot)]);
    const auto& picture = std::any_cast<const TPicTask&>(item.Data);
    task->Key = item.Key;
    task->ConnectTimeout = 5000;
    // The record's fields were zero-filled before being filled, so each one ends in a zero byte
    // and decodes as a complete UTF-8 string.
    task->Url = QString::fromUtf8(picture.Url);
    task->LocalFile = QString::fromUtf8(picture.LocalFile);
    task->GameId = QString::fromUtf8(picture.GameId);
    task->Row = picture.Row;
    task->Catalogue = &catalogue_;
}

void TDownLoadPic::Fetch() {
    if (!Download(Url, LocalFile))
        return;  // fetched again on a later load of a page that lists the game
    // The picture is shown before the game is marked, so the row can show a thumbnail whose flag
    // is still false.
    TShowPicThread::ShowThumb(LocalFile, GameId, Row);
    Catalogue->Execute(QStringLiteral("update flash set PicIsLoad = true where id = ") +
                       sql::Number(GameId));
}

bool TDownLoadPic::Download(const QString& url, const QString& localFile) {
    try {
        THttpClient http;
        http.GetToFile(url, localFile);
        return true;
    } catch (...) {
        return false;
    }
}
