#pragma once
// Putting values into statements: text as a quoted literal with its single quotes doubled,
// numbers only as checked whole numbers. Nothing from outside changes what a statement does.

#include <QString>

namespace sql {

// 'text' with every ' doubled.
QString Text(const QString& value);

// The decimal digits of a whole number. A text value must be a whole number (an optional
// minus sign and digits, blanks around it allowed); anything else raises ECatalogueError.
QString Number(qint64 value);
QString Number(const QString& value);

// Whether the text, blanks around it aside, is a non-empty string of decimal digits.
bool IsDigits(const QString& value);

}  // namespace sql
