#pragma once

#include <QBitmap>
#include <QPixmap>
#include <QPoint>
#include <QWidget>
#include <optional>

namespace quorvane {

// A window without a system frame: one picture covers it, the picture's see-through pixels shape
// it, and a left press on its background moves it with the pointer. A screen reader sees it
// without the children it hides for good.
class SkinnedWindow : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    // Shown, restored when minimised, raised and active.
    void ShowActivated();
    // Kept above the other windows, or not.
    void KeepOnTop(bool onTop);

protected:
    // The picture that covers the window, and the shape that its see-through pixels leave: they
    // are neither drawn nor hit.
    void SetSkin(QPixmap background, const QBitmap &shape);
    // A blank area of the window: no visible control under the pointer.
    bool IsOverBackground(QPoint position) const;
    // Moves the window with the pointer until the left button is released.
    void StartMove(QMouseEvent *event);
    // The pointer moved over the background without moving the window.
    virtual void BackgroundHovered() {}

    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPixmap mBackground;
    std::optional<QPoint> mManualDragOffset;
};

}  // namespace quorvane
