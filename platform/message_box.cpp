#include "platform/message_box.h"

#include <QMessageBox>

namespace platform {
namespace {

MessageResponder& responder() {
    static MessageResponder instance;
    return instance;
}

}  // namespace

MsgResult ShowMessage(const QString& text, const QString& caption, MsgIcon icon,
                      MsgButtons buttons) {
    if (responder())
        return responder()(MessageRequest{text, caption, icon, buttons});

    QMessageBox box(
        icon == MsgIcon::Information ? QMessageBox::Information
        : icon == MsgIcon::Warning   ? QMessageBox::Warning
                                     : QMessageBox::Critical,
        caption, text,
        buttons == MsgButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    const int answer = box.exec();
    if (buttons == MsgButtons::Ok)
        return MsgResult::Ok;
    return answer == QMessageBox::Yes ? MsgResult::Yes : MsgResult::No;
}

void SetMessageResponder(MessageResponder r) {
    responder() = std::move(r);
}

}  // namespace platform
