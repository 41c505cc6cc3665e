#include "ui/SkinnedWindow.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace quorvane {

void SkinnedWindow::ShowActivated() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

// Setting the hint through QWidget would hide the window and re-create its native window, which
// loses the activation; the window system is told directly instead, and the widget's flags kept
// in step with it.
void SkinnedWindow::KeepOnTop(bool onTop) {
    const Qt::WindowFlags flags = windowFlags().setFlag(Qt::WindowStaysOnTopHint, onTop);
    overrideWindowFlags(flags);
    if (QWindow *window = windowHandle()) {
        window->setFlags(flags);
    }
}

void SkinnedWindow::SetSkin(QPixmap background, const QBitmap &shape) {
    mBackground = std::move(background);
    setMask(shape);
}

bool SkinnedWindow::IsOverBackground(QPoint position) const {
    return childAt(position) == nullptr;
}

// By the window system where it offers that, else by hand. On X11 it is always by hand: the
// window manager learns of a system move only after the press, and a release that reaches the
// window first (a tap) would leave that move running with no button held.
void SkinnedWindow::StartMove(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    QWindow *window = windowHandle();
    if (QGuiApplication::platformName() == u"xcb" || !window || !window->startSystemMove()) {
        mManualDragOffset = event->globalPosition().toPoint() - pos();
    }
}

void SkinnedWindow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, mBackground);
}

void SkinnedWindow::mouseMoveEvent(QMouseEvent *event) {
    if (mManualDragOffset) {
        move(event->globalPosition().toPoint() - *mManualDragOffset);
    } else if (IsOverBackground(event->position().toPoint())) {
        BackgroundHovered();
    }
}

void SkinnedWindow::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        mManualDragOffset.reset();
    }
}

}  // namespace quorvane
