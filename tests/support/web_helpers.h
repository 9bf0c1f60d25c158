#pragma once
// Driving a browser control in tests: running a script and clicking an element of its page
// with the mouse.

#include <QString>
#include <QVariant>

class TWebBrowser;

namespace testing_support {

// Runs the script in the page and returns its result.
QVariant RunJs(TWebBrowser& browser, const QString& script);

// Clicks the element with this id with the mouse, in the middle of where it is drawn.
void ClickElement(TWebBrowser& browser, const QString& id);

}  // namespace testing_support
