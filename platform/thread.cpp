#include "platform/thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

std::atomic<TThreadHandle> nextHandle{1};
std::atomic<int> running{0};

// Where waiting workers meet the UI thread. Created once and never destroyed, so that threads
// still running while the process ends never touch a destroyed lock. Posting a call happens
// under its lock, and so does closing it when the application goes.
struct SyncGate {
    std::mutex lock;
    std::condition_variable changed;
    bool closed = false;              // the application object is gone
    QCoreApplication* app = nullptr;  // the application the gate watches
};

SyncGate& gate() {
    static SyncGate* instance = new SyncGate;
    return *instance;
}

void closeGate() {
    SyncGate& g = gate();
    {
        std::lock_guard guard(g.lock);
        g.closed = true;
    }
    g.changed.notify_all();
}

}  // namespace

TThread::TThread() : handle_(nextHandle++) {}

TThread::~TThread() {
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();  // deleted by its own run
        else
            thread_.join();
    }
}

void TThread::Resume() {
    if (started_.exchange(true))
        return;
    // A thread that frees itself is never joined, and may be gone as soon as it has started:
    // nothing of it is touched here after that.
    const bool freesItself = FreeOnTerminate;
    ++running;
    std::thread worker([this] { run(); });
    if (freesItself)
        worker.detach();
    else
        thread_ = std::move(worker);
}

void TThread::WaitFor() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void TThread::run() {
    try {
        Execute();
    } catch (...) {
        // The thread ends; its end is reported all the same.
    }
    try {
        DoTerminate();
    } catch (...) {
    }
    if (FreeOnTerminate)
        delete this;
    --running;
}

int TThread::RunningCount() {
    return running.load();
}

void TThread::DoTerminate() {
    if (OnTerminate)
        Synchronize([this] { OnTerminate(this); });
}

bool TThread::Synchronize(const std::function<void()>& fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        fn();
        return true;
    }

    struct Call {
        bool done = false;
        bool abandoned = false;
    };
    auto call = std::make_shared<Call>();
    SyncGate& g = gate();
    std::unique_lock guard(g.lock);
    // The application ends by closing the gate first thing in its destructor, under this
    // lock: while it is held the application object is there to take the call.
    app = QCoreApplication::instance();
    if (!app || g.closed)
        return false;
    if (g.app != app) {
        g.app = app;
        qAddPostRoutine(closeGate);
    }
    QMetaObject::invokeMethod(
        app,
        [call, &fn] {
            SyncGate& gate = ::gate();
            {
                // The gate closes on this thread, so a call that starts before it closes
                // finishes before any worker learns of it.
                std::lock_guard lock(gate.lock);
                if (call->abandoned || gate.closed)
                    return;
            }
            fn();
            {
                std::lock_guard lock(gate.lock);
                call->done = true;
            }
            gate.changed.notify_all();
        },
        Qt::QueuedConnection);

    // A call still queued when the application goes is dropped unrun.
    g.changed.wait(guard, [&] { return call->done || g.closed; });
    if (call->done)
        return true;
    call->abandoned = true;
    return false;
}
