#pragma once
// A task: one thread that runs exactly one queued item of a thread pool and then frees itself.
// The run order of the work hooks is fixed, a failure of the work itself is swallowed, and the
// end is always reported into the pool's running list so that the pool can reuse the slot.

#include <QString>

#include "platform/locked_list.h"
#include "platform/thread.h"

// The running record of one dispatched task, kept by the pool.
struct TTaskState {
    TThreadHandle Thread = 0;
    bool Running = false;
    qint32 Slot = 0;
    qint32 Key = 0;
    bool Result = false;  // the task's Succeeded; read only once Running is false
};

using TRunningList = TLockedList<TTaskState>;

class TThreadTask : public TThread {
  public:
    // Created suspended and freeing itself when done; the pool fills the fields.
    TThreadTask();

    bool Succeeded = false;
    TRunningList* RunningList = nullptr;  // not owned; none: the task reports nowhere
    qint32 Key = -1;
    qint32 Slot = -1;

    // Interrupts a running DoTask from another thread.
    virtual void Abort() {}

  protected:
    // BeforeExecute, DoTask (its exceptions discarded), AfterExecute, and ReportFinished last
    // in every case.
    void Execute() override;
    virtual void BeforeExecute() {}
    virtual void AfterExecute() {}
    virtual void DoTask() = 0;

  private:
    void ReportFinished();
};

// A task with a few parameters of its own, copied in by its pool.
class TAdvThreadTask : public TThreadTask {
  public:
    QString TextParam;
    qint32 Param1 = 0;
    qint32 Param2 = 0;
};
