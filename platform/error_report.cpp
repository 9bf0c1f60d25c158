/*
 * Keeps the caption for error boxes and runs handlers so that any exception escaping them becomes
 * a message box.
 */
#include "platform/error_report.h"

#include "platform/message_box.h"

namespace platform {
namespace {

QString& title() {
    static QString instance;
    return instance;
}

}  // namespace

void SetApplicationTitle(const QString& value) {
    title() = value;
}
QString ApplicationTitle() {
    return title();
}

void ReportError(const QString& message) {
    ShowMessage(message, ApplicationTitle(), MsgIcon::Critical);
}

void Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        ReportError(QString::fromUtf8(e.what()));
    } catch (...) {
        ReportError(QStringLiteral("未知错误"));
    }
}

}  // namespace platform
