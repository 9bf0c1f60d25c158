#pragma once
// The rows of the thumbnail grid: one game each, with its id (what a double click opens) and
// its picture on a 120 × 70 canvas once the picture is in.

#include <QAbstractListModel>
#include <QPixmap>
#include <vector>

class TThumbnailModel final : public QAbstractListModel {
    Q_OBJECT
  public:
    static constexpr int GameIdRole = Qt::UserRole + 1;
    static constexpr QSize PictureSize{120, 70};

    explicit TThumbnailModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void Clear();
    // Appends a row; returns its number.
    int AddItem(const QString& gameId, const QString& caption);
    QString GameId(int row) const;
    bool HasPicture(int row) const;
    // Puts the picture into the row if the row still shows that game; returns whether it did.
    bool SetPicture(int row, const QString& gameId, const QImage& picture);

  private:
    struct Item {
        QString gameId;
        QString caption;
        QPixmap picture;
    };
    std::vector<Item> items_;
    QPixmap blank_;
};
