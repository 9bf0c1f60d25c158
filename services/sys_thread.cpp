#include "services/sys_thread.h"

#include <QDir>
#include <QSaveFile>
#include <QStringDecoder>

#include "data/catalogue_connection.h"
#include "data/config.h"
#include "data/game_data_module.h"
#include "data/sql_compose.h"
#include "platform/app_dir.h"
#include "platform/file_names.h"
#include "platform/http_client.h"
#include "platform/site.h"
#include "services/system_info.h"
#include "services/update_signature.h"

namespace {

// Set and read on the UI thread only.
TUpdatePrompt updatePrompt;

QString updateUrl(const QString& name) {
    return platform::SiteBaseUrl() + QStringLiteral("/joyparlor/update/") + name;
}

// Reads the settings record on the UI thread, where it is written; false when the program is
// ending and the record can no longer be read.
bool readConfig(const std::function<void(const TConfig&)>& read) {
    bool done = false;
    TThread::Synchronize([&] {
        if (Config) {
            read(*Config);
            done = true;
        }
    });
    return done;
}

}  // namespace

QStringList SplitString(const QString& text, QChar separator) {
    if (text.isEmpty())
        return {};
    return text.split(separator, Qt::KeepEmptyParts);
}

void SetUpdatePrompt(TUpdatePrompt prompt) {
    updatePrompt = std::move(prompt);
}

TSysThread::TSysThread() : Catalogue(MyDM ? &MyDM->adoConn : nullptr) {
    FreeOnTerminate = true;
}

QString TSysThread::InstallCountUrl() {
    // The processor text is taken before the system text; nothing is escaped.
    const QString cpu = GetCPUID();
    const QString os = GetOSVersion();
    return platform::SiteBaseUrl() + QStringLiteral("/joyparlor/joyparlorcount/count.asp?cpu=") +
           cpu + QStringLiteral("&os=") + os + QStringLiteral("&vs=") + ClientVersion();
}

void TSysThread::Execute() {
    // A failure of the network, of the answer or of a statement ends the job quietly (the
    // thread's run swallows it): nothing is shown, retried or logged.
    if (Mode == QLatin1String("DoHits")) {
        DoHits();
    } else if (Mode != QLatin1String("DownloadUpdate")) {
        DoCount();
        // Once an update waits for installation, no new version is looked for.
        bool updateIsDownload = true;
        readConfig([&](const TConfig& config) { updateIsDownload = config.UpdateIsDownload; });
        if (!updateIsDownload)
            CheckUpdate();
    } else {
        DownloadUpdate();
    }
}

void TSysThread::DoCount() {
    THttpClient http;
    http.GetText(Url);
}

void TSysThread::DoHits() {
    THttpClient http;
    http.GetText(platform::SiteBaseUrl() +
                 QStringLiteral("/joyparlor/joyparlorcount/count.asp?action=dohits&fid=") + GameId);
}

void TSysThread::CheckUpdate() {
    // The document is used as received: text in the answer's character set, else GBK like the
    // program's own Chinese texts; nothing is trimmed.
    THttpClient http;
    const QString document =
        http.GetText(updateUrl(QStringLiteral("update.xml")), QByteArrayLiteral("GBK"));
    UpdateParts = SplitString(document, QLatin1Char('|'));
    if (UpdateParts.size() != 3 || UpdateParts[0] == ClientVersion())
        return;
    Catalogue->Execute(QStringLiteral("update config set UpdateInfo = ") + sql::Text(document) +
                       QStringLiteral(", UpdateFileList = ") + sql::Text(UpdateParts[1]));

    // The option counts as saved at the moment of the decision.
    bool updateHint = false;
    if (!readConfig([&](const TConfig& config) { updateHint = config.UpdateHint; }))
        return;
    if (updateHint)
        ShowUpdateHint();
    else
        DownloadUpdateFile(UpdateParts[1], UpdateParts[1]);
}

void TSysThread::ShowUpdateHint() {
    const QString text = QStringLiteral("当前最新版本为: ") + UpdateParts[0] +
                         QStringLiteral("\r\n") + UpdateParts[2] + QStringLiteral("\r\n") +
                         QStringLiteral("点击是将立即下载更新");
    TCatalogueConnection* catalogue = Catalogue;
    TThread::Synchronize([&] {
        if (!updatePrompt || !updatePrompt(text, QStringLiteral("咕嘟小游戏更新提示")))
            return;
        auto* download = new TSysThread;
        download->Mode = QStringLiteral("DownloadUpdate");
        download->Catalogue = catalogue;
        download->Resume();
    });
}

void TSysThread::DownloadUpdate() {
    // The name comes from the table: the settings record in memory still holds the value of the
    // program's start.
    TRecordset names =
        Catalogue->Execute(QStringLiteral("select top 1 UpdateFileList from config"));
    const QString name = names.Eof() ? QString() : names.Fields(0).AsStringOrEmpty();
    DownloadUpdateFile(name, name);
    names.Close();
}

void TSysThread::DownloadUpdateFile(const QString& name, const QString& localName) {
    if (!platform::IsFileInsideFolder(name) || !platform::IsFileInsideFolder(localName))
        return;
    // The file is run by the updater: it is stored only when the site's signature of it checks
    // out. A missing or wrong signature ends the download like a failed transfer.
    const QByteArray publicKey = UpdatePublicKey();
    if (publicKey.isEmpty())
        return;
    QByteArray body;
    {
        THttpClient http;
        body = http.Get(updateUrl(name));
    }
    QByteArray signature;
    {
        THttpClient http;
        signature = http.Get(updateUrl(name) + QStringLiteral(".sig"));
    }
    if (!IsSignedBy(body, signature, publicKey))
        return;

    // Written beside its final name and renamed when whole.
    QSaveFile file(QDir::cleanPath(platform::AppDir() + localName));
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit())
        return;
    Catalogue->Execute(QStringLiteral("update config set UpdateIsDownload = true"));
}
