/*
 * Holds a copied result as column names plus rows of values, with a position that MoveNext
 * advances. Field reads check that position against the end. Each field wraps one value together
 * with its column name, so a failed typed read can raise an error naming the column.
 */
#include "data/recordset.h"

#include "data/catalogue_error.h"

void TField::requireValue() const {
    if (value_.isNull())
        throw ECatalogueError(
            QStringLiteral("column %1 holds Null where a value is expected").arg(column_));
}

QString TField::AsString() const {
    requireValue();
    return value_.toString();
}

QString TField::AsStringOrEmpty() const {
    return value_.isNull() ? QString() : value_.toString();
}

qint64 TField::AsInt64() const {
    requireValue();
    bool ok = false;
    const qint64 number = value_.toLongLong(&ok);
    if (!ok)
        throw ECatalogueError(
            QStringLiteral("column %1 holds “%2”, not a number").arg(column_, value_.toString()));
    return number;
}

// The range is checked after the 64-bit read, so a Null or a non-number fails there first, and a
// value like 3000000000 fails here.
qint32 TField::AsInteger() const {
    const qint64 number = AsInt64();
    if (number < INT32_MIN || number > INT32_MAX)
        throw ECatalogueError(
            QStringLiteral("column %1 holds %2, beyond a 32-bit integer").arg(column_).arg(number));
    return qint32(number);
}

// Reads through AsInt64, so a Null Yes/No value raises an error instead of reading as false.
bool TField::AsBoolean() const {
    return AsInt64() != 0;
}

// A negative total, which is the default, means the whole result is these rows, as in a read
// without pages.
TRecordset::TRecordset(QStringList columns, std::vector<Row> rows, int totalRecords)
    : columns_(std::move(columns)),
      rows_(std::move(rows)),
      totalRecords_(totalRecords < 0 ? int(rows_.size()) : totalRecords) {}

void TRecordset::MoveNext() {
    if (Eof())
        throw ECatalogueError(QStringLiteral("read past the last row of a result"));
    ++position_;
}

const TRecordset::Row& TRecordset::currentRow() const {
    if (Eof())
        throw ECatalogueError(QStringLiteral("no current row: the result is at its end"));
    return rows_[position_];
}

TField TRecordset::Fields(const QString& name) const {
    const Row& row = currentRow();
    for (int i = 0; i < columns_.size(); ++i) {
        // Names match without regard to case, and the first matching column wins.
        if (columns_[i].compare(name, Qt::CaseInsensitive) == 0)
            return TField(columns_[i], row[size_t(i)]);
    }
    throw ECatalogueError(QStringLiteral("the result has no column %1").arg(name));
}

int TRecordset::FieldIndex(const QString& name) const {
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

TField TRecordset::Fields(int position) const {
    const Row& row = currentRow();
    if (position < 0 || size_t(position) >= row.size())
        throw ECatalogueError(
            QStringLiteral("the result has no column at position %1").arg(position));
    return TField(columns_[position], row[size_t(position)]);
}

// The columns and the total count are kept; with no rows left, Eof is true and any field read
// raises an error.
void TRecordset::Close() {
    rows_.clear();
    position_ = 0;
}
