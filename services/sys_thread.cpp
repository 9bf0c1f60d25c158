#include "services/sys_thread.h"

#include "platform/http_client.h"
#include "platform/site.h"
#include "services/system_info.h"

TSysThread::TSysThread() {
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
    // A failure of the network or of the answer ends the job quietly (the thread's run
    // swallows it): nothing is shown, retried or logged.
    if (Mode == QLatin1String("DoHits")) {
        DoHits();
    } else if (Mode != QLatin1String("DownloadUpdate")) {
        DoCount();
        // The update check that follows the install report arrives with the update service.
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
