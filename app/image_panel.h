#pragma once
// A panel that paints a picture stretched over its whole client area, or its colour when it
// has no picture: the backdrop of the player's control bar.

#include <QFrame>
#include <QPixmap>

class TImagePanel final : public QFrame {
    Q_OBJECT
  public:
    explicit TImagePanel(QWidget* parent = nullptr);

    QPixmap Picture() const { return picture_; }
    // Takes a copy and repaints.
    void setPicture(const QPixmap& picture);
    // The colour shown where there is no picture.
    void setColor(const QColor& color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap picture_;
    QColor color_;
};
