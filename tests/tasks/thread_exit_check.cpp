// Ends the application while a worker waits in Synchronize and another keeps calling it: the
// waiting worker must be released without its function running, and later calls must return
// at once. Prints "released" and exits 0; a hang is the failure.
#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <thread>

#include "platform/thread.h"

namespace {

class Waiter final : public TThread {
  public:
    std::atomic<bool> returned{false};
    std::atomic<bool> ranAfterExit{false};
    std::atomic<bool> appGone{false};

  protected:
    void Execute() override {
        // Posted while the UI thread is busy and never processes it again.
        const bool ran = Synchronize([this] { ranAfterExit = appGone.load(); });
        returned = !ran;
        // Later calls after the end return false at once.
        if (Synchronize([] {}))
            returned = false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    auto* app = new QCoreApplication(argc, argv);
    Waiter waiter;
    // The UI thread stops serving events: the worker's call stays queued.
    waiter.Resume();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    waiter.appGone = true;
    delete app;
    waiter.WaitFor();
    if (!waiter.returned || waiter.ranAfterExit) {
        std::puts("still waiting or ran after the end");
        return 1;
    }
    std::puts("released");
    return 0;
}
