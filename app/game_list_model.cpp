/*
 * A table model over a vector of rows. Fill reads a recordset to its end into a fresh vector and
 * swaps it in inside one model reset. data serves columns 0, 1 and 2 as name, category and hits,
 * and serves the id under GameIdRole.
 */
#include "app/game_list_model.h"

#include "data/recordset.h"

int TGameListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int TGameListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant TGameListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= rows_.size())
        return {};
    const Row& row = rows_[size_t(index.row())];
    // GameIdRole answers for any column, as decimal text: id 42 gives "42".
    if (role == GameIdRole)
        return QString::number(row.id);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
        case 0:
            return row.flashname;
        case 1:
            return row.classname;
        // Column 2 shows the hit count as text.
        default:
            return QString::number(row.hits);
    }
}

QVariant TGameListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const kTitles[] = {"游戏名称", "所属分类", "人气"};
    return section >= 0 && section < 3 ? QString::fromUtf8(kTitles[section]) : QVariant();
}

void TGameListModel::Fill(TRecordset& result) {
    std::vector<Row> rows;
    // The reserve is a hint only; the loop below runs until Eof whatever RecordCount reports.
    rows.reserve(size_t(result.RecordCount()));
    // Field positions are looked up once, not once per row.
    const int flashname = result.FieldIndex(QStringLiteral("flashname"));
    const int classname = result.FieldIndex(QStringLiteral("classname"));
    const int hits = result.FieldIndex(QStringLiteral("hits"));
    const int id = result.FieldIndex(QStringLiteral("id"));
    for (; !result.Eof(); result.MoveNext())
        rows.push_back({result.Fields(flashname).AsStringOrEmpty(),
                        result.Fields(classname).AsStringOrEmpty(), result.Fields(hits).AsInt64(),
                        result.Fields(id).AsInt64()});
    // Views see one reset with the full list, not one insert per row; the caller's recordset is
    // left at its end.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

QString TGameListModel::GameId(int row) const {
    return row >= 0 && size_t(row) < rows_.size() ? QString::number(rows_[size_t(row)].id)
                                                  : QString();
}
