#pragma once
// The HTTP client of the workers, over libcurl: one client per request or task, used on one
// thread. A GET fills text or a memory buffer; work notifications report the announced size and
// the bytes so far. A failed connection, a time-out or an HTTP error status raises EHttpError.
// Defaults: a connect time-out and a stalled-transfer time-out, so that no thread waits for ever.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <stdexcept>

class EHttpError final : public std::runtime_error {
  public:
    EHttpError(int statusCode, const QString& message)
        : std::runtime_error(message.toStdString()), statusCode_(statusCode) {}
    // The HTTP status of an error answer; 0 when no answer came (connection, time-out, abort).
    int StatusCode() const { return statusCode_; }

  private:
    int statusCode_;
};

enum class THttpVersion { pv1_0, pv1_1 };

// The request headers the client sends; an empty value sends no such header.
struct THttpRequestHeaders {
    QString CacheControl;
    QString ContentType;
    QString Accept;
    QString AcceptLanguage;
    QString Connection;
    QString AcceptEncoding;  // also decoded: the client inflates what it asks for
    QString UserAgent;
};

struct THttpProxy {
    QString ProxyServer;  // empty: no proxy
    qint32 ProxyPort = 0;
    QString ProxyUsername;
    QString ProxyPassword;
};

class THttpClient final {
  public:
    static constexpr int kDefaultConnectTimeoutMs = 15000;
    static constexpr int kDefaultStallTimeoutMs = 30000;

    THttpClient();
    ~THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    // Settings. Read time-out: how long a transfer may go without receiving a byte (0: the
    // default stall time-out).
    bool KeepOrigProtocol = false;
    bool ForceEncodeParams = false;
    bool InProcessAuth = false;
    THttpVersion ProtocolVersion = THttpVersion::pv1_1;
    int ReadTimeout = 0;
    int ConnectTimeout = kDefaultConnectTimeoutMs;
    bool HandleRedirects = false;
    int RedirectMaximum = 15;
    bool AllowCookies = false;
    THttpRequestHeaders Request;
    THttpProxy ProxyParams;

    // Work notifications, on the calling thread: begin with the announced size (-1 when the
    // server announced none), then the bytes received so far, then the end (also after a
    // failure, once begun).
    std::function<void(qint64 announced)> OnWorkBegin;
    std::function<void(qint64 received)> OnWork;
    std::function<void()> OnWorkEnd;

    // GET into a memory buffer.
    QByteArray Get(const QString& url);
    // GET into text, decoded by the charset the server names (the fallback when it names none).
    QString GetText(const QString& url, const QByteArray& fallbackCharset = "UTF-8");
    // GET into a file: the body goes to a temporary file beside it, renamed into place only when
    // the whole body has arrived; after a failure nothing is left under the file's name.
    void GetToFile(const QString& url, const QString& path);

    // Ends a transfer under way as soon as possible; callable from any thread.
    void Disconnect();

  private:
    QByteArray perform(const QString& url, QByteArray* contentType,
                       const std::function<bool(const char*, qsizetype)>* sink);

    std::atomic<bool> disconnect_{false};
};
