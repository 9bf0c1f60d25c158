// The thread class: suspended creation, OnTerminate on the UI thread while the thread waits,
// freeing itself, and the synchronised call.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>

#include "platform/thread.h"
#include "tests/support/temp_app_dir.h"

namespace {

using testing_support::WaitFor;

struct Trace {
    std::atomic<bool> executed{false};
    std::atomic<bool> destroyed{false};
    std::atomic<bool> destroyedBeforeHandlerReturned{false};
    std::atomic<bool> handlerOnUiThread{false};
    std::atomic<bool> handled{false};
    std::atomic<int> valueSeenAfterSynchronize{0};
};

class TracedThread final : public TThread {
  public:
    TracedThread(Trace& trace, bool fail) : trace_(trace), fail_(fail) {}
    ~TracedThread() override { trace_.destroyed = true; }

  protected:
    void Execute() override {
        trace_.executed = true;
        int value = 0;
        // Runs on the UI thread, and the worker goes on only after it has run.
        Synchronize([&] { value = QThread::currentThread() == qApp->thread() ? 7 : -1; });
        trace_.valueSeenAfterSynchronize = value;
        if (fail_)
            throw std::runtime_error("the work failed");
    }

  private:
    Trace& trace_;
    bool fail_;
};

TEST(Thread, RunsOnlyAfterResumeReportsItsEndOnTheUiThreadAndFreesItself) {
    for (bool fail : {false, true}) {
        Trace trace;
        auto* thread = new TracedThread(trace, fail);
        thread->FreeOnTerminate = true;
        thread->OnTerminate = [&](TThread* sender) {
            trace.handlerOnUiThread = QThread::currentThread() == qApp->thread();
            EXPECT_EQ(sender, thread);
            QThread::msleep(50);  // the thread waits for this handler
            trace.destroyedBeforeHandlerReturned = trace.destroyed.load();
            trace.handled = true;
        };
        QThread::msleep(50);
        EXPECT_FALSE(trace.executed) << "created suspended";
        thread->Resume();
        ASSERT_TRUE(WaitFor([&] { return trace.destroyed.load(); }));
        EXPECT_TRUE(trace.executed);
        EXPECT_EQ(trace.valueSeenAfterSynchronize, 7);
        EXPECT_TRUE(trace.handled) << "an exception in Execute still reports the end";
        EXPECT_TRUE(trace.handlerOnUiThread);
        EXPECT_FALSE(trace.destroyedBeforeHandlerReturned);
    }
}

TEST(Thread, HandlesAreDistinctFromCreation) {
    Trace a, b;
    TracedThread first(a, false), second(b, false);
    EXPECT_NE(first.Handle(), 0u);
    EXPECT_NE(first.Handle(), second.Handle());
}

TEST(Thread, SynchronizeOnTheUiThreadRunsAtOnce) {
    bool ran = false;
    EXPECT_TRUE(TThread::Synchronize([&] { ran = true; }));
    EXPECT_TRUE(ran);
}

}  // namespace
