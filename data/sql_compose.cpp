/*
 * Turns outside values into statement literals: text is quoted, and numbers are parsed and printed
 * anew.
 */
#include "data/sql_compose.h"

#include "data/catalogue_error.h"

namespace sql {

QString Text(const QString& value) {
    QString quoted = value;
    // O'Brien becomes 'O''Brien', so the quote inside cannot end the literal.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString Number(qint64 value) {
    return QString::number(value);
}

QString Number(const QString& value) {
    bool ok = false;
    // The number is printed again from its parsed value, so ' 42 ' goes into the statement as 42.
    const qint64 number = value.trimmed().toLongLong(&ok, 10);
    if (!ok)
        throw ECatalogueError(QStringLiteral("“%1” is not a whole number").arg(value));
    return QString::number(number);
}

bool IsDigits(const QString& value) {
    const QString text = value.trimmed();
    if (text.isEmpty())
        return false;
    // A minus sign makes the text fail here, although Number accepts it.
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

}  // namespace sql
