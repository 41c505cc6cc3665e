/*
 * Shows a picture at its natural device-independent size, draws a highlight frame while checked,
 * and turns mouse events into signals the owner wires up.
 */
#include "ui/ImageControl.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>

namespace quorvane {

ImageControl::ImageControl(const QString &name, QRect geometry, QWidget *parent,
                           QAccessible::Role role)
    : QLabel(parent), mRole(role) {
    setObjectName(name);
    setGeometry(geometry);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Tracking makes moves with no button held emit mouseMoved too.
    setMouseTracking(true);
}

void ImageControl::setPicture(const QPixmap &picture) {
    setPixmap(picture);
    // A pixmap of 200×100 pixels with a device pixel ratio of 2 makes the control 100×50.
    resize(picture.deviceIndependentSize().toSize());
}

void ImageControl::clearPicture() {
    clear();
}

void ImageControl::setChecked(bool checked) {
    if (checked == mChecked) {
        return;
    }
    mChecked = checked;
    update();
    // Only the checked flag is reported as changed to screen readers.
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void ImageControl::paintEvent(QPaintEvent *event) {
    QLabel::paintEvent(event);
    if (mChecked) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
        // A half-pixel inset keeps the one-pixel line inside the rectangle.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
}

void ImageControl::mouseMoveEvent(QMouseEvent *event) {
    event->accept();
    emit mouseMoved();
}

void ImageControl::mousePressEvent(QMouseEvent *event) {
    event->accept();
    emit mousePressed();
}

void ImageControl::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    emit mouseReleased();
    // A release outside the control, or of another button, emits mouseReleased but not clicked.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

}  // namespace quorvane
