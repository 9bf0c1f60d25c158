/*
 * Each task builds a fresh client, configures it from its own fields, lets the subclass fetch and
 * then frees the client. The pool copies its settings into each task before the task runs, and
 * Abort reaches the client through the same lock that creating and freeing take.
 */
#include "tasks/http_task.h"

#include <QScopeGuard>

void THTTPtask::DoTask() {
    CreateClient();
    // The guard frees the client also when configuring, BeforeFetch or Fetch throw; the exception
    // then goes on to the task's Execute.
    const auto free = qScopeGuard([this] { FreeClient(); });
    ConfigureClient();
    if (BeforeFetch())
        Fetch();
}

void THTTPtask::CreateClient() {
    // No SSL handler: the pages and files of the game site come over plain HTTP.
    std::lock_guard guard(clientLock_);
    Http = std::make_unique<THttpClient>();
}

void THTTPtask::ConfigureClient() {
    THttpClient& http = *Http;
    http.KeepOrigProtocol = true;
    http.ForceEncodeParams = true;
    http.InProcessAuth = false;
    http.ProtocolVersion = THttpVersion::pv1_1;
    http.ReadTimeout = ReadTimeout;
    http.HandleRedirects = true;
    http.AllowCookies = true;
    http.Request.CacheControl = QStringLiteral("no-cache");
    http.Request.ContentType = QStringLiteral("application/x-www-form-urlencoded");
    http.Request.Accept = QStringLiteral(
        "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
        "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*");
    http.Request.AcceptLanguage = QStringLiteral("zh-cn");
    http.Request.Connection = QStringLiteral("Keep-Alive");
    http.Request.AcceptEncoding = QStringLiteral("gzip, deflate");
    http.Request.UserAgent = QStringLiteral(
        "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; Maxthon; .NET CLR 2.0.50727)");
    if (UseProxy) {
        http.ProxyParams.ProxyServer = ProxyHost;
        http.ProxyParams.ProxyPort = ProxyPort;
        if (ProxyAuth) {
            http.ProxyParams.ProxyUsername = ProxyUser;
            http.ProxyParams.ProxyPassword = ProxyPassword;
        }
    }
}

void THTTPtask::FreeClient() {
    std::lock_guard guard(clientLock_);
    // Reset under the lock, so an Abort from another thread never disconnects a client that is
    // being destroyed.
    Http.reset();
}

void THTTPtask::Abort() {
    std::lock_guard guard(clientLock_);
    // Before CreateClient or after FreeClient there is no client, and Abort does nothing.
    if (Http)
        Http->Disconnect();
}

void THTTPtaskPool::InitTask(qint32 slot, TTaskItem&) {
    // The cast needs the pool's TaskClass to make THTTPtask objects.
    auto* task = static_cast<THTTPtask*>(Tasks[size_t(slot)]);
    task->ReadTimeout = ReadTimeout;
    task->ConnectTimeout = ConnectTimeout;
    task->Param1 = Param1;
    task->Param2 = Param2;
    task->UseProxy = UseProxy;
    if (UseProxy) {
        task->ProxyHost = ProxyHost;
        task->ProxyPort = ProxyPort;
        task->ProxyAuth = ProxyAuth;
        if (ProxyAuth) {
            task->ProxyUser = ProxyUser;
            task->ProxyPassword = ProxyPassword;
        }
    }
}
