#include "tasks/thread_task.h"

#include <QScopeGuard>

TThreadTask::TThreadTask() {
    FreeOnTerminate = true;
}

void TThreadTask::Execute() {
    // The pool always learns of the end, also when BeforeExecute or AfterExecute fail.
    const auto report = qScopeGuard([this] { ReportFinished(); });
    BeforeExecute();
    try {
        DoTask();
    } catch (...) {
        // The work's failure is silent: the task simply ends with Succeeded as it was.
    }
    AfterExecute();
}

void TThreadTask::ReportFinished() {
    if (!RunningList)
        return;
    auto records = RunningList->LockList();
    for (TTaskState& record : *records) {
        if (record.Thread == Handle()) {
            record.Running = false;
            record.Result = Succeeded;
            break;
        }
    }
}
