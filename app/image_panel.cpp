/*
 * Paints its picture stretched over the whole widget rectangle, or fills with its colour while the
 * picture is null; each setter repaints.
 */
#include "app/image_panel.h"

#include <QPainter>

TImagePanel::TImagePanel(QWidget* parent)
    : QFrame(parent), color_(palette().color(QPalette::Window)) {
    update();
}

void TImagePanel::setPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void TImagePanel::setColor(const QColor& color) {
    color_ = color;
    update();
}

void TImagePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (picture_.isNull())
        painter.fillRect(rect(), color_);
    else
        painter.drawPixmap(rect(), picture_);
}
