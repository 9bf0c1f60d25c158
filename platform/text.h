#pragma once
// Text as the program receives it from people and pages.

#include <QString>

namespace platform {

// The text without blanks and control characters at either end.
QString TrimBlanksAndControls(const QString& text);

}  // namespace platform
