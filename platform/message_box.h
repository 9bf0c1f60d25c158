#pragma once
// Message boxes without an owner window, through one function so that tests can answer them.

#include <QString>
#include <functional>

namespace platform {

enum class MsgIcon { Information, Warning, Critical };
enum class MsgButtons { Ok, YesNo };
enum class MsgResult { Ok, Yes, No };

struct MessageRequest {
    QString text;
    QString caption;
    MsgIcon icon;
    MsgButtons buttons;
};

// Shows a modal message box and returns the button pressed.
MsgResult ShowMessage(const QString& text, const QString& caption, MsgIcon icon,
                      MsgButtons buttons = MsgButtons::Ok);

// While set, message boxes are not shown: the responder answers them (tests).
using MessageResponder = std::function<MsgResult(const MessageRequest&)>;
void SetMessageResponder(MessageResponder responder);

}  // namespace platform
