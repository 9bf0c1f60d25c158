#pragma once
// The thread class that every worker derives from: created suspended, started by Resume, with
// OnTerminate raised on the UI thread while the ending thread waits, and freeing itself when
// FreeOnTerminate is set. Synchronize runs a function on the UI thread and waits for it.
//
// At program exit nothing waits for workers: once the UI thread's application object is gone,
// Synchronize returns without running its function, and threads still running end with the
// process.

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

using TThreadHandle = std::uint64_t;

class TThread {
  public:
    using TNotifyEvent = std::function<void(TThread* sender)>;

    // Created suspended: nothing runs until Resume.
    TThread();
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts the thread; a second call does nothing.
    void Resume();
    // Waits until a thread that does not free itself has ended.
    void WaitFor();

    // Identifies the thread from its creation on, before it runs; never reused.
    TThreadHandle Handle() const { return handle_; }

    // Set before Resume.
    bool FreeOnTerminate = false;
    TNotifyEvent OnTerminate;

    // How many threads have been resumed and not yet ended.
    static int RunningCount();

    // Runs fn on the UI thread and waits until it has run. On the UI thread itself fn runs at
    // once. Returns false, without running fn, once the application is shutting down.
    static bool Synchronize(const std::function<void()>& fn);

  protected:
    // The thread's work. An exception that escapes it ends the thread; OnTerminate still runs.
    virtual void Execute() = 0;
    // Raises OnTerminate on the UI thread and waits for the handler to return.
    virtual void DoTerminate();

  private:
    void run();

    const TThreadHandle handle_;
    std::thread thread_;
    std::atomic<bool> started_{false};
};
