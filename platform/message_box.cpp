/*
 * Shows a modal QMessageBox with no owner for each request unless a responder is set, in which
 * case the responder's answer is returned and no box appears. Yes, No and OK carry Chinese
 * captions, and the result is mapped back from the button pressed.
 */
#include "platform/message_box.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <utility>

namespace platform {
namespace {

MessageResponder& responder() {
    static MessageResponder instance;
    return instance;
}

}  // namespace

MsgResult ShowMessage(const QString& text, const QString& caption, MsgIcon icon,
                      MsgButtons buttons) {
    // An empty std::function tests false, so with no responder set the box is shown.
    if (responder())
        return responder()(MessageRequest{text, caption, icon, buttons});

    QMessageBox box(
        icon == MsgIcon::Information ? QMessageBox::Information
        : icon == MsgIcon::Warning   ? QMessageBox::Warning
                                     : QMessageBox::Critical,
        caption, text,
        buttons == MsgButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    // The buttons speak the program's language, as its questions do ("点击是将…").
    const std::pair<QMessageBox::StandardButton, QString> captions[] = {
        {QMessageBox::Yes, QStringLiteral("是(&Y)")},
        {QMessageBox::No, QStringLiteral("否(&N)")},
        {QMessageBox::Ok, QStringLiteral("确定")}};
    for (const auto& [which, text] : captions) {
        if (QAbstractButton* button = box.button(which))
            button->setText(text);
    }
    const int answer = box.exec();
    // A box with only OK reports Ok however it was closed.
    if (buttons == MsgButtons::Ok)
        return MsgResult::Ok;
    // A Yes/No box closed any other way than by Yes counts as No.
    return answer == QMessageBox::Yes ? MsgResult::Yes : MsgResult::No;
}

// Setting an empty responder turns the real boxes back on.
void SetMessageResponder(MessageResponder r) {
    responder() = std::move(r);
}

}  // namespace platform
