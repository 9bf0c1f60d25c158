/*
 * Reads one page through the connection and rounds the page count up: 120 rows at 50 a page give 3
 * pages.
 */
#include "data/paged_data_set.h"

void TPagedDataSet::Open(int pageSize, int absolutePage) {
    rows_ = connection_.ExecutePage(commandText_, pageSize, absolutePage);
    pageCount_ = (rows_.RecordCount() + pageSize - 1) / pageSize;
}
