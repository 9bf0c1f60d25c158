#pragma once
// The application's default error report: every event handler runs inside Guarded, which
// shows an escaping error's message in a message box; the program goes on.

#include <QString>
#include <exception>
#include <functional>

namespace platform {

// The application title (what the taskbar shows of the program); the caption of error reports.
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

void ReportError(const QString& message);

// Runs the handler; an exception that escapes it is reported and swallowed.
void Guarded(const std::function<void()>& handler);

}  // namespace platform
