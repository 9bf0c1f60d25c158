#pragma once
// The thumbnail downloads of one page load: a pool of up to 20 tasks, each fetching one missing
// picture into the cache folder, putting it into its row if the row still shows the game, and
// marking the game's thumbnail as cached.

#include <QString>

#include "tasks/http_task.h"

class TCatalogueConnection;

class TJoyparlorThreadPool final : public THTTPtaskPool {
  public:
    // Twenty slots of thumbnail tasks, marking the games on this catalogue.
    explicit TJoyparlorThreadPool(TCatalogueConnection& catalogue);

  protected:
    void InitTask(qint32 slot, TTaskItem& item) override;

  private:
    TCatalogueConnection& catalogue_;
};

class TDownLoadPic final : public THTTPtask {
  public:
    QString Url;
    QString LocalFile;
    QString GameId;
    qint32 Row = 0;
    TCatalogueConnection* Catalogue = nullptr;

    // GET of the URL into the file; true when the whole body arrived with a success status.
    static bool Download(const QString& url, const QString& localFile);

  protected:
    void Fetch() override;
};
