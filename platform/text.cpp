/*
 * Trims from both ends every character at or below U+0020, the space and control characters.
 */
#include "platform/text.h"

namespace platform {

QString TrimBlanksAndControls(const QString& text) {
    qsizetype from = 0, to = text.size();
    while (from < to && text[from].unicode() <= 0x20)
        ++from;
    while (to > from && text[to - 1].unicode() <= 0x20)
        --to;
    return text.mid(from, to - from);
}

}  // namespace platform
