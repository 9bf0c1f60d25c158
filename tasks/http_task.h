#pragma once
// A task that owns an HTTP client while it works, configures it in one fixed way (protocol,
// request headers, read time-out, optional proxy) and hands over to its subclass's Fetch; and
// the pool that carries the HTTP settings and copies them into every task it creates.

#include <QString>
#include <memory>
#include <mutex>

#include "platform/http_client.h"
#include "tasks/thread_pool.h"

class THTTPtask : public TAdvThreadTask {
  public:
    QString Text;
    std::unique_ptr<THttpClient> Http;  // exists only while DoTask runs
    qint32 ReadTimeout = 0;
    qint32 ConnectTimeout = 0;  // carried from the pool; the client keeps its own default
    bool UseProxy = false;
    QString ProxyHost;
    qint32 ProxyPort = 0;
    bool ProxyAuth = false;
    QString ProxyUser;
    QString ProxyPassword;

    // Tells a transfer under way to disconnect; callable from any thread.
    void Abort() override;

  protected:
    // CreateClient, ConfigureClient, Fetch unless BeforeFetch vetoes it, and FreeClient in
    // every case.
    void DoTask() override;
    virtual bool BeforeFetch() { return true; }
    virtual void Fetch() = 0;

  private:
    void CreateClient();
    void ConfigureClient();
    void FreeClient();

    std::mutex clientLock_;  // Abort may come from another thread while the client goes
};

class THTTPtaskPool : public TThreadPool {
  public:
    qint32 ReadTimeout = 0;
    qint32 ConnectTimeout = 0;
    bool UseProxy = false;
    QString ProxyHost;
    qint32 ProxyPort = 0;
    bool ProxyAuth = false;
    QString ProxyUser;
    QString ProxyPassword;
    qint32 Param1 = 0;
    qint32 Param2 = 0;

  protected:
    // Copies the settings into the slot's task; the proxy only when it is used, the user and
    // password only when the proxy needs them. Subclass pools call this first.
    void InitTask(qint32 slot, TTaskItem& item) override;
};
