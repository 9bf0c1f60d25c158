#pragma once
// The rows of the favourites, played and search lists: name, category and popularity, with the
// game's id kept out of sight as the row's key. Filled in one go, so that a list of the whole
// catalogue appears at once.

#include <QAbstractTableModel>
#include <vector>

class TRecordset;

class TGameListModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int GameIdRole = Qt::UserRole + 1;

    struct Row {
        QString flashname;
        QString classname;
        qint64 hits = 0;
        qint64 id = 0;
    };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Replaces every row by the rows of the result (flashname, classname, hits, id).
    void Fill(TRecordset& result);
    // The id of a row, in decimal; empty for no row.
    QString GameId(int row) const;

  private:
    std::vector<Row> rows_;
};
