/*
 * Runs each GET as one libcurl easy transfer: perform builds a fresh handle from the client's
 * settings, and three callbacks share a Transfer record on the stack while curl_easy_perform runs.
 * The body callback begins the work once, then writes each chunk to a sink or to a memory buffer;
 * the header callback keeps the last status line; the progress callback ends the transfer on
 * Disconnect or when no byte has come for the stall time. Get, GetText and GetToFile only choose
 * where the body goes and what comes back. Afterwards perform reports the end of work, then turns
 * a curl failure or a status of 400 or above into EHttpError.
 */
#include "platform/http_client.h"

#include <curl/curl.h>

#include <QList>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStringDecoder>
#include <chrono>
#include <mutex>

namespace {

// call_once runs curl_global_init once per process, however many clients are built and on
// whichever thread builds the first.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

using Clock = std::chrono::steady_clock;

// What the callbacks of one transfer share.
struct Transfer {
    THttpClient* client = nullptr;
    CURL* curl = nullptr;
    QByteArray body;
    // Borrowed from the caller of perform for the length of one transfer; null means the body
    // collects in body.
    const std::function<bool(const char*, qsizetype)>* sink = nullptr;  // else into body
    qint64 received = 0;
    bool begun = false;
    int stallMs = 0;
    // Set when the record is built, so the stall clock also runs while connecting and waiting for
    // the first header.
    Clock::time_point lastByte = Clock::now();
    // Set only by the progress callback, so perform can tell a stall from a disconnect when curl
    // just reports an abort.
    bool stalled = false;
    // When redirects are followed each response overwrites it, so the status line of the last
    // answer is the one kept.
    QByteArray statusLine;
    // Points at the client's flag, which Disconnect may set from another thread.
    const std::atomic<bool>* disconnect = nullptr;

    // Runs at most once per transfer, on the first body chunk or after a successful transfer with
    // no body, so OnWorkBegin fires once, with the length curl knows from the headers by then.
    void begin() {
        if (begun)
            return;
        begun = true;
        curl_off_t announced = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        // The body in memory grows once to the announced size, not by doubling.
        if (!sink && announced > 0 && announced < (curl_off_t(1) << 31))
            body.reserve(qsizetype(announced));
        // Any negative length from curl is passed on as -1, meaning no size was announced.
        if (client->OnWorkBegin)
            client->OnWorkBegin(announced < 0 ? -1 : qint64(announced));
    }
};

// curl calls this for each chunk; returning fewer bytes than it gave, 0 here, makes curl end the
// transfer. Example: three chunks of 16384 bytes report OnWork with 16384, 32768 and 49152.
size_t onBody(char* data, size_t size, size_t count, void* userdata) {
    auto* t = static_cast<Transfer*>(userdata);
    const size_t bytes = size * count;
    t->begin();
    if (t->sink) {
        if (!(*t->sink)(data, qsizetype(bytes)))
            return 0;  // the sink failed: curl ends the transfer with a write error
    } else {
        t->body.append(data, qsizetype(bytes));
    }
    t->received += qint64(bytes);
    // Every body chunk resets the stall clock.
    t->lastByte = Clock::now();
    if (t->client->OnWork)
        t->client->OnWork(t->received);
    return bytes;
}

// curl calls this now and then even while no data flows; a non-zero return ends the transfer. The
// disconnect flag is checked first, so a disconnected transfer is never marked stalled. Example:
// with the default 30000 ms, a transfer whose last byte came 30001 ms ago is marked stalled and
// ended.
int onProgress(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(userdata);
    if (t->disconnect->load())
        return 1;
    const auto idle =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t->lastByte);
    if (idle.count() > t->stallMs) {
        t->stalled = true;
        return 1;
    }
    return 0;
}

size_t onHeader(char* data, size_t size, size_t count, void* userdata) {
    auto* t = static_cast<Transfer*>(userdata);
    const size_t bytes = size * count;
    // Headers count as the transfer being alive; the last status line names an error answer.
    t->lastByte = Clock::now();
    // curl passes one header line at a time with its line ending, which trimmed removes before the
    // prefix test.
    const QByteArray line = QByteArray(data, qsizetype(bytes)).trimmed();
    if (line.startsWith("HTTP/"))
        t->statusLine = line;
    return bytes;
}

}  // namespace

THttpClient::THttpClient() {
    initCurlOnce();
}

THttpClient::~THttpClient() = default;

// Only sets the atomic flag: the running transfer sees it at its next progress callback, and
// perform clears it at its start, so it acts only on a transfer under way.
void THttpClient::Disconnect() {
    disconnect_ = true;
}

// No content type is asked for and the body stays in memory.
QByteArray THttpClient::Get(const QString& url) {
    return perform(url, nullptr, nullptr);
}

void THttpClient::GetToFile(const QString& url, const QString& path) {
    // Written beside the file and renamed into place once complete: an interrupted or doubled
    // download never leaves a partial file under the real name.
    QSaveFile file(path);
    auto cannotWrite = [&] {
        return EHttpError(
            0, QStringLiteral("GET %1: cannot write %2: %3").arg(url, path, file.errorString()));
    };
    // A file that cannot be opened fails before any network traffic.
    if (!file.open(QIODevice::WriteOnly))
        throw cannotWrite();
    // A short write makes the sink return false, which ends the transfer; perform then throws, and
    // the uncommitted QSaveFile is discarded when it goes out of scope.
    const std::function<bool(const char*, qsizetype)> sink =
        [&file](const char* data, qsizetype size) { return file.write(data, size) == size; };
    perform(url, nullptr, &sink);
    // commit puts the finished temporary file in place under path and fails if an earlier write or
    // the rename failed.
    if (!file.commit())
        throw cannotWrite();
}

// Example: a Content-Type of text/html; Charset="GBK"; x=1 gives GBK, found on a lower-cased copy
// of the same length, then cut at the first ';', trimmed and stripped of quotes. Without a charset
// the fallback is used.
QString THttpClient::GetText(const QString& url, const QByteArray& fallbackCharset) {
    QByteArray contentType;
    const QByteArray body = perform(url, &contentType, nullptr);
    QByteArray charset = fallbackCharset;
    const qsizetype at = contentType.toLower().indexOf("charset=");
    if (at >= 0)
        charset = contentType.mid(at + 8).split(';').first().trimmed().replace("\"", "");
    // A charset name the decoder does not know, from the server or the fallback, falls back to
    // UTF-8.
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(body);
}

// Each call takes a new easy handle and frees it on return, so no cookies or open connections
// carry over from one call to the next.
QByteArray THttpClient::perform(const QString& url, QByteArray* contentType,
                                const std::function<bool(const char*, qsizetype)>* sink) {
    // Cleared at the start, so a Disconnect made before this call does not affect it.
    disconnect_ = false;
    CURL* curl = curl_easy_init();
    if (!curl)
        throw EHttpError(0, QStringLiteral("cannot start an HTTP transfer"));
    curl_slist* headers = nullptr;
    // Frees the header list and the handle on every way out, including a throw; curl uses the
    // header list until the handle goes, so it must not be freed sooner.
    const auto cleanup = qScopeGuard([&] {
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
    });

    // Lives in this stack frame; the callbacks get its address and run only inside
    // curl_easy_perform below.
    Transfer t;
    t.client = this;
    t.curl = curl;
    t.stallMs = ReadTimeout > 0 ? ReadTimeout : kDefaultStallTimeoutMs;
    t.disconnect = &disconnect_;
    t.sink = sink;

    const QByteArray address = url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // Keeps libcurl from using signals, which matters because transfers run on worker threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Any version other than pv1_1 asks for HTTP/1.0.
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION,
                     ProtocolVersion == THttpVersion::pv1_1 ? long(CURL_HTTP_VERSION_1_1)
                                                            : long(CURL_HTTP_VERSION_1_0));
    // A connect time-out of 0 or less means the 15000 ms default.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     long(ConnectTimeout > 0 ? ConnectTimeout : kDefaultConnectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, HandleRedirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, long(RedirectMaximum));
    if (AllowCookies)
        curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");  // the cookie engine, in memory
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    // curl leaves progress callbacks off by default; without this the stall and disconnect checks
    // would never run.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);

    // The headers in the order the request lists them. "Header;" sends a header whose value
    // is empty; an empty value here sends none.
    auto add = [&](const char* name, const QString& value) {
        if (!value.isEmpty())
            headers =
                curl_slist_append(headers, (QByteArray(name) + ": " + value.toUtf8()).constData());
    };
    add("Cache-control", Request.CacheControl);
    add("Content-Type", Request.ContentType);
    add("Accept", Request.Accept);
    add("Accept-Language", Request.AcceptLanguage);
    add("Connection", Request.Connection);
    // Set through curl's own option rather than as a header, so curl also decodes the answer it
    // gets.
    if (!Request.AcceptEncoding.isEmpty()) {
        const QByteArray encodings = Request.AcceptEncoding.toUtf8();
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, encodings.constData());
    }
    const QByteArray userAgent = Request.UserAgent.toUtf8();
    if (!userAgent.isEmpty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    const QByteArray proxy = ProxyParams.ProxyServer.toUtf8();
    const QByteArray proxyUser = ProxyParams.ProxyUsername.toUtf8();
    const QByteArray proxyPassword = ProxyParams.ProxyPassword.toUtf8();
    // Only an HTTP proxy is used; the password goes with a username and is sent even when empty.
    if (!proxy.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.constData());
        curl_easy_setopt(curl, CURLOPT_PROXYPORT, long(ProxyParams.ProxyPort));
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
        if (!proxyUser.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
        }
    } else {
        curl_easy_setopt(curl, CURLOPT_PROXY, "");  // not even one from the environment
    }

    // curl writes a detailed message here on failure; it starts zeroed so that an empty message
    // can be noticed.
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    const CURLcode rc = curl_easy_perform(curl);

    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (rc == CURLE_OK)
        t.begin();  // an empty body begins (with its size) and ends too
    // OnWorkEnd runs before any throw, so a begun transfer always reports its end, failed or not.
    if (t.begun && OnWorkEnd)
        OnWorkEnd();

    if (rc != CURLE_OK) {
        // The reason is curl's detailed message, else its generic text, replaced by a stall or
        // disconnect note. Example: with ReadTimeout 5000, a stall throws 'GET url failed: no data
        // for 5000 ms'.
        QString why = QString::fromUtf8(error[0] ? error : curl_easy_strerror(rc));
        if (t.stalled)
            why = QStringLiteral("no data for %1 ms").arg(t.stallMs);
        else if (disconnect_)
            why = QStringLiteral("disconnected");
        throw EHttpError(0, QStringLiteral("GET %1 failed: %2").arg(url, why));
    }
    // Error statuses are checked after the whole answer was read, so status code 0 marks only
    // failed transfers; the message quotes the last status line, such as HTTP/1.1 404 Not Found.
    if (status >= 400)
        throw EHttpError(
            int(status),
            QStringLiteral("GET %1 failed: %2").arg(url, QString::fromLatin1(t.statusLine)));
    // Read only when the caller asks; a server that sent no Content-Type gives an empty value.
    if (contentType) {
        const char* type = nullptr;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
        *contentType = type ? QByteArray(type) : QByteArray();
    }
    // Empty when a sink took the body.
    return std::move(t.body);
}
