#pragma once
// A statement's result, copied out of SQLite while the catalogue lock was held: it knows its
// row count at once and is read row by row (end test, fields by name or position, next row).

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

// One value of the current row. Text, integer and boolean reads expect a value: a Null raises
// an error naming the column. AsStringOrEmpty is the read with a Null check.
class TField final {
  public:
    TField(QString column, QVariant value) : column_(std::move(column)), value_(std::move(value)) {}

    const QVariant& Value() const { return value_; }
    bool IsNull() const { return value_.isNull(); }
    QString AsString() const;
    QString AsStringOrEmpty() const;
    qint32 AsInteger() const;
    qint64 AsInt64() const;
    // Yes/No values: any non-zero number is true.
    bool AsBoolean() const;

  private:
    void requireValue() const;

    QString column_;
    QVariant value_;
};

class TRecordset final {
  public:
    using Row = std::vector<QVariant>;

    TRecordset() = default;
    TRecordset(QStringList columns, std::vector<Row> rows, int totalRecords = -1);

    bool Eof() const { return position_ >= rows_.size(); }
    void MoveNext();
    // The number of rows of the whole result (for a page of a paged read: of all pages).
    int RecordCount() const { return totalRecords_; }
    TField Fields(const QString& name) const;
    TField Fields(int position) const;
    // The position of a column, for reading many rows by position; -1 when there is none.
    int FieldIndex(const QString& name) const;
    int FieldCount() const { return int(columns_.size()); }
    void Close();

  private:
    const Row& currentRow() const;

    QStringList columns_;
    std::vector<Row> rows_;
    size_t position_ = 0;
    int totalRecords_ = 0;
};
