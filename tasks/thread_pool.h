#pragma once
// Runs queued items on at most ThreadCount task threads at a time, one new task per item; each
// task's end dispatches the next pending item into its slot. It never sleeps, polls or waits:
// dispatching is driven by task ends alone. Subclasses fill each new task from its item
// (InitTask).

#include <QString>
#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "tasks/thread_task.h"

class IProgressIndicator;

// A pending item. Its Data block is owned by the item and released with it.
struct TTaskItem {
    qint32 Key = 0;
    std::any Data;
};

using TTaskList = TLockedList<std::unique_ptr<TTaskItem>>;

// The class of the tasks a pool creates: a function that makes one, suspended.
using TTaskClass = TThreadTask* (*)();
template <class Task>
TThreadTask* TaskClassOf() {
    return new Task();
}

class TThreadPool {
  public:
    using TPoolEvent = std::function<void(TThreadPool* sender)>;
    using TMessageEvent = std::function<void(const QString& text, TThreadPool* sender)>;

    TThreadPool() = default;
    // Releases the items still pending and the running records; stops no task.
    virtual ~TThreadPool();
    TThreadPool(const TThreadPool&) = delete;
    TThreadPool& operator=(const TThreadPool&) = delete;

    std::atomic<bool> AllDispatched{false};
    std::atomic<bool> Finished{false};
    std::atomic<bool> Stopped{false};
    std::atomic<bool> DrainNotified{false};
    std::vector<TThreadTask*> Tasks;  // one entry per slot; none while the slot is idle
    TRunningList RunningList;
    TTaskClass TaskClass = nullptr;
    qint32 ThreadCount = 1;
    TTaskList TaskList;
    quint8 PickMode = 0;    // 0: the last queued item first; 1: a random one
    quint8 ResultMode = 0;  // 0: count succeeded tasks; 1: the first success stops the pool
    qint32 SuccessCount = 0;
    qint32 StopKey = -1;
    TPoolEvent OnStopped;
    TPoolEvent OnAllDone;
    TPoolEvent OnDraining;
    TMessageEvent OnMessage;
    IProgressIndicator* TaskBar = nullptr;
    IProgressIndicator* ThreadBar = nullptr;
    // The pool deletes itself once it has finished and its end events have run. A pool that
    // dispatched nothing never finishes: its owner deletes it.
    bool FreeOnFinish = false;

    // Gives every slot its first item; may be called from any thread.
    void Start();
    // Bound to each task's OnTerminate; runs on the UI thread while the task waits.
    void TaskTerminated(TThread* sender);
    void DoMessage(const QString& text);

  protected:
    virtual void InitTask(qint32 slot, TTaskItem& item) = 0;
    virtual void CreateTask(qint32 slot, TTaskItem& item);

  private:
    void StartAll();
    void StartTask(qint32 slot);

    std::mt19937 random_{std::random_device{}()};  // used under the pending lock
};

// Queues an item with its key and data block on a pending list.
void AddTask(qint32 key, std::any data, TTaskList& list);

// Minimum 0, maximum max, step 1, position 0.
void InitProgress(IProgressIndicator* bar, int max);
