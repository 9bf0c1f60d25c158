/*
 * Dispatches pending items onto slot tasks. StartAll sizes the slots and fills each one through
 * StartTask, which picks an item, has the subclass create and fill a task, records it as running
 * and resumes it. Each task's end reaches TaskTerminated, which takes an ended record, counts a
 * success or stops, frees the slot and refills it. This goes on until the pending list is empty or
 * the pool has stopped, and the last task has ended. The pending and running lists are touched
 * only under their locks.
 */
#include "tasks/thread_pool.h"

#include <algorithm>

#include "platform/progress.h"

void AddTask(qint32 key, std::any data, TTaskList& list) {
    auto item = std::make_unique<TTaskItem>();
    item->Key = key;
    item->Data = std::move(data);
    list.Add(std::move(item));
}

void InitProgress(IProgressIndicator* bar, int max) {
    bar->SetMin(0);
    bar->SetMax(max);
    bar->SetStep(1);
    bar->SetPosition(0);
}

// Tasks are not deleted here: they free themselves when they end.
TThreadPool::~TThreadPool() {
    {
        auto pending = TaskList.LockList();
        while (!pending->empty())
            pending->pop_back();
    }
    {
        auto running = RunningList.LockList();
        running->clear();
    }
    Tasks.clear();
}

void TThreadPool::Start() {
    if (ThreadCount > 0)
        StartAll();
    DoMessage(QStringLiteral("线程已经全部启动！"));
}

void TThreadPool::StartAll() {
    const int pendingCount = TaskList.Count();
    // With 3 pending items and ThreadCount 5, only 3 slots are made. With no items there is no
    // slot, no task and never an end event.
    if (pendingCount < ThreadCount)
        ThreadCount = pendingCount;
    if (ThreadBar)
        InitProgress(ThreadBar, ThreadCount);
    if (TaskBar)
        InitProgress(TaskBar, pendingCount);
    Tasks.assign(size_t(ThreadCount), nullptr);
    for (qint32 slot = 0; slot < ThreadCount; ++slot)
        StartTask(slot);
}

void TThreadPool::CreateTask(qint32 slot, TTaskItem&) {
    Tasks[size_t(slot)] = TaskClass();
}

void TThreadPool::StartTask(qint32 slot) {
    auto pending = TaskList.LockList();
    if (pending->empty())
        return;
    // PickMode 0 takes the last queued item, so items run in reverse order of queuing.
    size_t index = pending->size() - 1;
    if (PickMode == 1 && pending->size() > 1)
        index = std::uniform_int_distribution<size_t>(0, pending->size() - 1)(random_);
    TTaskItem& item = *(*pending)[index];

    CreateTask(slot, item);
    TThreadTask* task = Tasks[size_t(slot)];
    task->Slot = slot;
    task->Key = item.Key;
    task->RunningList = &RunningList;
    task->OnTerminate = [this](TThread* sender) { TaskTerminated(sender); };
    try {
        InitTask(slot, item);
    } catch (...) {
        // The item stays pending; the task never ran and never will.
        Tasks[size_t(slot)] = nullptr;
        delete task;
        throw;
    }

    // The key is copied first because erasing the item destroys it.
    const qint32 key = item.Key;
    pending->erase(pending->begin() + qsizetype(index));
    if (pending->empty())
        AllDispatched = true;
    {
        auto running = RunningList.LockList();
        // The record is added before Resume, so the task's end report always finds it.
        running->push_back(TTaskState{task->Handle(), true, slot, key, false});
    }
    task->Resume();
}

void TThreadPool::TaskTerminated(TThread*) {
    qint32 freed = -1;
    {
        auto running = RunningList.LockList();
        // The first record marked ended is taken; it is found by its Running flag, not by the
        // sender.
        auto ended = std::find_if(running->begin(), running->end(),
                                  [](const TTaskState& record) { return !record.Running; });
        if (ended != running->end()) {
            freed = ended->Slot;
            if (ended->Result) {
                if (ResultMode == 0) {
                    ++SuccessCount;
                } else if (ResultMode == 1) {
                    Stopped = true;
                    StopKey = ended->Key;
                }
            }
            running->erase(ended);
            if (Stopped || AllDispatched) {
                if (!DrainNotified) {
                    DrainNotified = true;
                    if (OnDraining)
                        OnDraining(this);
                }
                const int left = int(running->size());
                DoMessage(left > 0 ? QStringLiteral("还有 %1 个线程在运行").arg(left)
                                   : QStringLiteral("所有线程已安全终止..."));
                if (ThreadBar)
                    ThreadBar->StepIt();
            }
            if ((AllDispatched || Stopped) && running->empty())
                Finished = true;
            Tasks[size_t(freed)] = nullptr;
            if (TaskBar)
                TaskBar->StepIt();
        }
    }

    // The end events run after the running lock is released. After delete this, nothing of the
    // pool is touched.
    if (Finished) {
        if (Stopped) {
            if (OnStopped)
                OnStopped(this);
        } else if (AllDispatched && OnAllDone) {
            OnAllDone(this);
        }
        if (FreeOnFinish)
            delete this;
    } else if (freed >= 0 && !Stopped) {
        // StartTask returns at once when nothing is pending, which leaves the slot idle.
        StartTask(freed);
    }
}

void TThreadPool::DoMessage(const QString& text) {
    if (OnMessage)
        OnMessage(text, this);
}
