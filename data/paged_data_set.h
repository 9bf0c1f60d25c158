#pragma once
// Paged reading of a statement: the page size, the wanted page (from 1) and the page count, as
// the thumbnail grid reads a category 50 games at a time. Only the wanted page's rows are read.

#include "data/catalogue_connection.h"

class TPagedDataSet final {
  public:
    TPagedDataSet(TCatalogueConnection& connection, QString commandText)
        : connection_(connection), commandText_(std::move(commandText)) {}

    // Runs the statement and positions on the first row of page `absolutePage`; a page past
    // the last one gives no rows.
    void Open(int pageSize, int absolutePage);
    int PageCount() const { return pageCount_; }
    int RecordCount() const { return rows_.RecordCount(); }
    TRecordset& Recordset() { return rows_; }
    void Close() { rows_.Close(); }

  private:
    TCatalogueConnection& connection_;
    QString commandText_;
    TRecordset rows_;
    int pageCount_ = 0;
};
