/*
 * Checks names taken from outside before they are joined to a folder path.
 */
#include "platform/file_names.h"

namespace platform {

namespace {

bool isControl(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

bool isSeparator(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

}  // namespace

bool IsPlainFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        if (isSeparator(c) || c == QLatin1Char(':') || isControl(c))
            return false;
    }
    return true;
}

bool IsFileInsideFolder(const QString& name) {
    // A leading separator would make the path absolute, and a trailing one names a folder, not a
    // file.
    if (name.isEmpty() || isSeparator(name.front()) || isSeparator(name.back()))
        return false;
    for (QChar c : name) {
        if (c == QLatin1Char(':') || isControl(c))
            return false;
    }
    // Walk the parts, counting how deep below the folder each one lies.
    int depth = 0;
    QString last;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !isSeparator(name[i]))
            continue;
        last = name.mid(start, i - start);
        start = i + 1;
        if (last == QLatin1String(".."))
            --depth;
        else if (!last.isEmpty() && last != QLatin1String("."))
            ++depth;
        // For ../a the depth falls to -1 at once and the check fails. For a/../b the depth goes 1,
        // 0, 1 and passes. Empty parts, as in a//b, and . parts leave the depth unchanged.
        if (depth < 0)
            return false;
    }
    // a/.. ends at depth 0 and fails; a/. keeps depth 1 but ends on . rather than on a file, so it
    // fails too.
    return depth > 0 && last != QLatin1String(".") && last != QLatin1String("..");
}

}  // namespace platform
