/*
 * Holds one row per game, with its id, caption and picture, and serves them to a list view by
 * role. Rows are appended with insert notices and their pictures are set later. SetPicture accepts
 * a picture only while the row still shows the same game, and until then the row shows a
 * transparent blank.
 */
#include "app/thumbnail_model.h"

#include <QPainter>

TThumbnailModel::TThumbnailModel(QObject* parent)
    : QAbstractListModel(parent), blank_(PictureSize) {
    // Rows without their picture yet keep the grid's cells the same size.
    blank_.fill(Qt::transparent);
}

int TThumbnailModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(items_.size());
}

QVariant TThumbnailModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= items_.size())
        return {};
    const Item& item = items_[size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return item.caption;
        case Qt::DecorationRole:
            return item.picture.isNull() ? blank_ : item.picture;
        case GameIdRole:
            return item.gameId;
        default:
            return {};
    }
}

void TThumbnailModel::Clear() {
    beginResetModel();
    items_.clear();
    endResetModel();
}

int TThumbnailModel::AddItem(const QString& gameId, const QString& caption) {
    const int row = int(items_.size());
    beginInsertRows({}, row, row);
    items_.push_back({gameId, caption, {}});
    endInsertRows();
    return row;
}

QString TThumbnailModel::GameId(int row) const {
    return row >= 0 && size_t(row) < items_.size() ? items_[size_t(row)].gameId : QString();
}

bool TThumbnailModel::HasPicture(int row) const {
    return row >= 0 && size_t(row) < items_.size() && !items_[size_t(row)].picture.isNull();
}

bool TThumbnailModel::SetPicture(int row, const QString& gameId, const QImage& picture) {
    // A picture fetched for an earlier filling of the grid is dropped: if row 3 held game "17"
    // before Clear and now holds "42", SetPicture(3, "17", …) returns false and nothing changes.
    if (row < 0 || size_t(row) >= items_.size() || items_[size_t(row)].gameId != gameId)
        return false;
    // A larger picture is cut at the right and bottom, a smaller one sits in the top-left corner.
    QPixmap canvas(PictureSize);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.drawImage(QPoint(0, 0), picture);
    painter.end();
    items_[size_t(row)].picture = canvas;
    const QModelIndex changed = index(row);
    // Only the decoration role changes, so views redraw the picture and leave the caption as it
    // is.
    Q_EMIT dataChanged(changed, changed, {Qt::DecorationRole});
    return true;
}
