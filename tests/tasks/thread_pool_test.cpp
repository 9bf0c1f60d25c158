// The task thread and the thread pool with real threads: dispatch order, slot counts, stopping,
// draining messages, failures, progress, releasing itself, and many pools at once.
#include <gtest/gtest.h>

#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <numeric>
#include <set>
#include <thread>

#include <QTest>

#include "platform/progress_bar.h"
#include "tasks/thread_pool.h"
#include "tests/support/temp_app_dir.h"

namespace {

using testing_support::WaitFor;

// What the tasks of one test did, shared by them and the test.
struct Board {
    std::mutex lock;
    std::condition_variable released;
    std::set<int> open;           // keys allowed to finish; -1 lets every key through
    std::vector<int> dispatched;  // keys, in the order tasks were filled
    std::vector<int> ran;
    std::vector<int> ended;
    int running = 0;
    int mostRunning = 0;

    void let(int key) {
        {
            std::lock_guard guard(lock);
            open.insert(key);
        }
        released.notify_all();
    }
    int count(const std::vector<int>& list) {
        std::lock_guard guard(lock);
        return int(list.size());
    }
    std::vector<int> copy(const std::vector<int>& list) {
        std::lock_guard guard(lock);
        return list;
    }
};

// An item: which key succeeds, fails, or throws.
struct Job {
    Board* board = nullptr;
    bool succeed = false;
    bool throwInTask = false;
    bool throwBefore = false;
};

class BoardTask final : public TThreadTask {
  public:
    Job job;
    std::vector<std::string>* hooks = nullptr;  // for a task outside a pool

  protected:
    void BeforeExecute() override {
        if (hooks)
            hooks->push_back("before");
        if (job.throwBefore)
            throw std::runtime_error("before");
    }
    void AfterExecute() override {
        if (hooks)
            hooks->push_back("after");
    }
    void DoTask() override {
        if (hooks)
            hooks->push_back("task");
        if (!job.board)
            return;
        Board& b = *job.board;
        std::unique_lock guard(b.lock);
        b.ran.push_back(Key);
        b.mostRunning = std::max(b.mostRunning, ++b.running);
        b.released.wait(guard, [&] { return b.open.count(Key) || b.open.count(-1); });
        --b.running;
        b.ended.push_back(Key);
        guard.unlock();
        if (job.throwInTask)
            throw std::runtime_error("the work failed");
        Succeeded = job.succeed;
    }
};

class BoardPool : public TThreadPool {
  public:
    BoardPool() { TaskClass = &TaskClassOf<BoardTask>; }
    std::function<void()> onDestroy;
    ~BoardPool() override {
        if (onDestroy)
            onDestroy();
    }

  protected:
    void InitTask(qint32 slot, TTaskItem& item) override {
        auto* task = static_cast<BoardTask*>(Tasks[size_t(slot)]);
        task->job = std::any_cast<Job>(item.Data);
        std::lock_guard guard(task->job.board->lock);
        task->job.board->dispatched.push_back(item.Key);
    }
};

class RecordingBar final : public IProgressIndicator {
  public:
    int min = -1, max = -1, step = -1, position = -1, steps = 0;
    void SetMin(int v) override { min = v; }
    void SetMax(int v) override { max = v; }
    void SetStep(int v) override { step = v; }
    void SetPosition(int v) override { position = v; }
    int Position() const override { return position; }
    void StepIt() override {
        position += step;
        ++steps;
    }
};

void queue(BoardPool& pool, Board& board, int count, std::map<int, Job> special = {}) {
    for (int key = 0; key < count; ++key) {
        Job job = special.count(key) ? special[key] : Job{};
        job.board = &board;
        AddTask(key, job, pool.TaskList);
    }
}

std::vector<int> descending(int from, int to) {
    std::vector<int> keys;
    for (int k = from; k >= to; --k)
        keys.push_back(k);
    return keys;
}

TEST(ThreadPool, DispatchesTheLastQueuedFirstAndRefillsFreedSlots) {
    Board board;
    BoardPool pool;
    pool.ThreadCount = 20;
    QProgressBar taskProgress;  // the window's kind of bar
    TProgressBarIndicator taskBar(&taskProgress);
    RecordingBar threadBar;
    pool.TaskBar = &taskBar;
    pool.ThreadBar = &threadBar;
    QStringList messages;
    int allDone = 0, draining = 0;
    pool.OnMessage = [&](const QString& text, TThreadPool* sender) {
        EXPECT_EQ(sender, &pool);
        messages << text;
    };
    pool.OnAllDone = [&](TThreadPool*) { ++allDone; };
    pool.OnDraining = [&](TThreadPool*) { ++draining; };
    queue(pool, board, 50, {{3, Job{nullptr, true}}, {4, Job{nullptr, true}}});

    pool.Start();
    ASSERT_TRUE(WaitFor([&] { return board.count(board.ran) == 20; }));
    QThread::msleep(100);
    EXPECT_EQ(board.copy(board.dispatched), descending(49, 30)) << "the first 20 take the last 20";
    EXPECT_EQ(board.count(board.ran), 20);
    EXPECT_EQ(messages, QStringList({"线程已经全部启动！"}));
    EXPECT_EQ(taskProgress.maximum(), 50);
    EXPECT_EQ(taskProgress.value(), 0);
    EXPECT_EQ(threadBar.max, 20);

    board.let(-1);
    ASSERT_TRUE(WaitFor([&] { return pool.Finished.load(); }));
    EXPECT_EQ(board.copy(board.dispatched), descending(49, 0));
    EXPECT_EQ(board.mostRunning, 20);
    EXPECT_EQ(allDone, 1);
    EXPECT_EQ(draining, 1);
    EXPECT_EQ(pool.SuccessCount, 2);
    EXPECT_TRUE(pool.AllDispatched);
    EXPECT_FALSE(pool.Stopped);
    EXPECT_EQ(pool.RunningList.Count(), 0);
    EXPECT_TRUE(std::all_of(pool.Tasks.begin(), pool.Tasks.end(), [](auto* t) { return !t; }));
    // Once all is dispatched every end reports the tasks still running, down to none.
    QStringList expected{"线程已经全部启动！"};
    for (int left = 19; left > 0; --left)
        expected << QStringLiteral("还有 %1 个线程在运行").arg(left);
    expected << "所有线程已安全终止...";
    EXPECT_EQ(messages, expected);
    EXPECT_EQ(taskProgress.value(), 50);
    EXPECT_EQ(threadBar.steps, 20);
}

TEST(ThreadPool, FewerItemsThanSlotsLowerTheThreadCount) {
    Board board;
    BoardPool pool;
    pool.ThreadCount = 20;
    queue(pool, board, 5);
    // Started from another thread, as the page worker does.
    std::thread starter([&] { pool.Start(); });
    starter.join();
    EXPECT_EQ(pool.ThreadCount, 5);
    ASSERT_TRUE(WaitFor([&] { return board.count(board.ran) == 5; }));
    board.let(-1);
    ASSERT_TRUE(WaitFor([&] { return pool.Finished.load(); }));
    EXPECT_EQ(board.copy(board.dispatched), descending(4, 0));
    EXPECT_EQ(board.mostRunning, 5);
}

TEST(ThreadPool, NothingToDispatchSendsOnlyTheStartMessage) {
    struct Case {
        int items;
        int threadCount;
    };
    for (const Case& c : {Case{0, 20}, Case{3, 0}, Case{3, -1}}) {
        Board board;
        BoardPool pool;
        pool.ThreadCount = c.threadCount;
        QStringList messages;
        bool ended = false;
        pool.OnMessage = [&](const QString& text, TThreadPool*) { messages << text; };
        pool.OnAllDone = pool.OnStopped = [&](TThreadPool*) { ended = true; };
        queue(pool, board, c.items);
        pool.Start();
        QTest::qWait(100);
        EXPECT_EQ(messages, QStringList({"线程已经全部启动！"}));
        EXPECT_FALSE(ended);
        EXPECT_FALSE(pool.Finished);
        EXPECT_EQ(board.count(board.ran), 0);
        EXPECT_EQ(pool.TaskList.Count(), c.items);  // released by the pool's destructor
        EXPECT_EQ(pool.ThreadCount, c.items == 0 ? 0 : c.threadCount);
    }
}

TEST(ThreadPool, FirstSuccessStopsThePoolWhichEndsAfterItsLastTask) {
    Board board;
    BoardPool pool;
    pool.ThreadCount = 3;
    pool.ResultMode = 1;
    QStringList messages;
    int stoppedAt = -1, allDone = 0, draining = 0;
    pool.OnMessage = [&](const QString& text, TThreadPool*) { messages << text; };
    pool.OnStopped = [&](TThreadPool*) { stoppedAt = board.count(board.ended); };
    pool.OnAllDone = [&](TThreadPool*) { ++allDone; };
    pool.OnDraining = [&](TThreadPool*) { ++draining; };
    queue(pool, board, 10, {{8, Job{nullptr, true}}});
    pool.Start();
    ASSERT_TRUE(WaitFor([&] { return board.count(board.ran) == 3; }));  // 9, 8 and 7

    board.let(8);
    ASSERT_TRUE(WaitFor([&] { return pool.Stopped.load(); }));
    EXPECT_EQ(pool.StopKey, 8);
    board.let(9);
    board.let(7);
    ASSERT_TRUE(WaitFor([&] { return pool.Finished.load(); }));
    QTest::qWait(100);
    EXPECT_EQ(stoppedAt, 3) << "OnStopped comes after the last running task";
    EXPECT_EQ(allDone, 0);
    EXPECT_EQ(draining, 1);
    EXPECT_EQ(board.copy(board.dispatched), descending(9, 7))
        << "nothing dispatched after the stop";
    EXPECT_EQ(pool.TaskList.Count(), 7);
    EXPECT_EQ(messages, QStringList({"线程已经全部启动！", "还有 2 个线程在运行",
                                     "还有 1 个线程在运行", "所有线程已安全终止..."}));
}

TEST(ThreadPool, FailingTasksStillEndWithResultFalse) {
    Board board;
    board.let(-1);
    BoardPool pool;
    pool.ThreadCount = 2;
    Job succeedsThenThrows{nullptr, true, true};
    Job throwsBefore{nullptr, true, false, true};
    queue(pool, board, 6, {{1, succeedsThenThrows}, {2, throwsBefore}, {3, Job{nullptr, true}}});
    pool.Start();
    ASSERT_TRUE(WaitFor([&] { return pool.Finished.load(); }));
    EXPECT_EQ(pool.SuccessCount, 1) << "only the task that completed its work succeeded";
    EXPECT_EQ(board.count(board.ran), 5);  // the task failing before its work never ran it
    EXPECT_EQ(pool.RunningList.Count(), 0);
}

TEST(ThreadTask, ReportsIntoItsOwnRecordOnlyAndOutsideAPoolNowhere) {
    // A running list with records of other threads around this task's own.
    TRunningList list;
    auto* task = new BoardTask;
    std::vector<std::string> hooks;
    task->hooks = &hooks;
    task->Succeeded = true;
    list.Add(TTaskState{task->Handle() + 1000, true, 0, 1, false});
    list.Add(TTaskState{task->Handle(), true, 1, 2, false});
    list.Add(TTaskState{task->Handle() + 2000, true, 2, 3, false});
    task->RunningList = &list;
    bool ended = false;
    task->OnTerminate = [&](TThread*) { ended = true; };
    task->Resume();
    ASSERT_TRUE(WaitFor([&] { return ended; }));
    {
        auto records = list.LockList();
        EXPECT_TRUE((*records)[0].Running);
        EXPECT_FALSE((*records)[1].Running);
        EXPECT_TRUE((*records)[1].Result);
        EXPECT_TRUE((*records)[2].Running);
    }

    // Without a running list the hooks run in order and the task ends all the same.
    auto* alone = new BoardTask;
    std::vector<std::string> aloneHooks;
    alone->hooks = &aloneHooks;
    bool aloneEnded = false;
    alone->OnTerminate = [&](TThread*) { aloneEnded = true; };
    alone->Resume();
    ASSERT_TRUE(WaitFor([&] { return aloneEnded; }));
    EXPECT_EQ(aloneHooks, (std::vector<std::string>{"before", "task", "after"}));
}

TEST(ThreadPool, ReleasesItselfAfterItsLastEndEvent) {
    Board board;
    board.let(-1);
    auto* pool = new BoardPool;
    pool->FreeOnFinish = true;
    pool->ThreadCount = 4;
    std::vector<std::string> order;
    pool->OnAllDone = [&](TThreadPool*) { order.push_back("all done"); };
    pool->onDestroy = [&] { order.push_back("released"); };
    queue(*pool, board, 12);
    pool->Start();
    ASSERT_TRUE(WaitFor([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"all done", "released"}));
    EXPECT_EQ(board.count(board.ended), 12);
}

TEST(ThreadPool, ManyPoolsAtOnceRunEveryItemExactlyOnce) {
    constexpr int kPools = 4;
    constexpr int kItems = 300;
    Board boards[kPools];
    std::atomic<int> finished{0};
    std::vector<std::thread> starters;
    for (int p = 0; p < kPools; ++p) {
        boards[p].let(-1);
        auto* pool = new BoardPool;
        pool->FreeOnFinish = true;
        pool->ThreadCount = 20;
        pool->PickMode = quint8(p % 2);  // last-queued-first and random
        pool->OnAllDone = [&](TThreadPool*) { ++finished; };
        queue(*pool, boards[p], kItems);
        starters.emplace_back([pool] { pool->Start(); });
    }
    for (auto& s : starters)
        s.join();
    ASSERT_TRUE(WaitFor([&] { return finished == kPools; }, 120000));
    for (Board& b : boards) {
        std::vector<int> ran = b.copy(b.ran);
        std::sort(ran.begin(), ran.end());
        std::vector<int> all(kItems);
        std::iota(all.begin(), all.end(), 0);
        EXPECT_EQ(ran, all);
        EXPECT_LE(b.mostRunning, 20);
    }
}

}  // namespace
