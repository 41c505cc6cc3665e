/*
 * Freezes each screen under a window of its own and lets the user drag out an area. The text of
 * that area is then read on a worker thread. ScreenAreaReader::Start takes pictures from its
 * source and opens one ScreenAreaOverlay per screen. An overlay reports a choice with the cropped
 * picture, or a cancel. Either one closes every overlay. A choice also starts the recognizer, and
 * `reading` is emitted, followed by `textRead` or `failed`. While overlays are open or a reading
 * runs, isBusy holds and Start does nothing.
 */
#include "ui/ScreenArea.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <cstdlib>

namespace quorvane {

using namespace Qt::StringLiterals;

ScreenPictures GrabbedScreens() {
    ScreenPictures pictures;
    for (QScreen *screen : QGuiApplication::screens()) {
        // A screen whose picture comes back null is left out, so a platform that refuses gives
        // fewer screens or none.
        const QImage picture = screen->grabWindow(0).toImage();
        if (!picture.isNull()) {
            // The geometry is in desktop coordinates; the picture is in device pixels, and the two
            // may differ in size.
            pictures.screens.append({screen->geometry(), picture});
        }
    }
    return pictures;
}

ScreenAreaOverlay::ScreenAreaOverlay(ScreenPicture screen)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      mScreen(std::move(screen)) {
    setObjectName(u"ScreenAreaOverlay"_s);
    setWindowTitle(u"Quorvane 截图翻译"_s);
    setAccessibleName(u"截图翻译：拖动鼠标选择要翻译的区域，按 Esc 取消"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    // The last window to close while Quorvane's own waits to come up: the program goes on.
    setAttribute(Qt::WA_QuitOnClose, false);
    setCursor(Qt::CrossCursor);
    setGeometry(mScreen.geometry);
}

// The area in the overlay's coordinates; empty until the user drags.
QRect ScreenAreaOverlay::Dragged() const {
    if (!mStart) {
        return {};
    }
    // The corners are put in order, so a drag in any direction works. A start of (50,40) and an
    // end of (10,100) give the area at (10,40), 40 by 60.
    return {QPoint(std::min(mStart->x(), mEnd.x()), std::min(mStart->y(), mEnd.y())),
            QSize(std::abs(mEnd.x() - mStart->x()), std::abs(mEnd.y() - mStart->y()))};
}

void ScreenAreaOverlay::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.drawImage(rect(), mScreen.picture);
    const QRect area = Dragged();
    // Everything except the dragged area is darkened by the translucent black, so the area shows
    // the screen as it was.
    QRegion shade(rect());
    if (!area.isEmpty()) {
        shade -= area;
    }
    painter.setClipRegion(shade);
    painter.fillRect(rect(), QColor(0, 0, 0, 80));
    painter.setClipping(false);
    if (!area.isEmpty()) {
        painter.setPen(QPen(QColor(0, 120, 215), 2));
        painter.drawRect(area.adjusted(-1, -1, 0, 0));
    }
}

void ScreenAreaOverlay::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::RightButton) {
        emit cancelled();
    } else if (event->button() == Qt::LeftButton) {
        // Start and end are the same point, so the area stays empty until the mouse moves.
        mStart = mEnd = event->position().toPoint();
        update();
    }
}

void ScreenAreaOverlay::mouseMoveEvent(QMouseEvent *event) {
    if (mStart) {
        mEnd = event->position().toPoint();
        update();
    }
}

void ScreenAreaOverlay::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !mStart) {
        return;
    }
    mEnd = event->position().toPoint();
    const QRect area = Dragged();
    // Clearing the start ends the drag, so later moves and releases are ignored until the next
    // press.
    mStart.reset();
    update();
    // A drag under 2 pixels in either direction chooses nothing, and the overlay stays open for
    // another try.
    if (area.width() < 2 || area.height() < 2) {
        return;
    }
    // From the overlay's coordinates to the picture's pixels.
    const double scaleX = double(mScreen.picture.width()) / width();
    const double scaleY = double(mScreen.picture.height()) / height();
    emit chosen(mScreen.picture.copy(
        QRectF(area.x() * scaleX, area.y() * scaleY, area.width() * scaleX, area.height() * scaleY)
            .toRect()));
}

void ScreenAreaOverlay::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        emit cancelled();
    }
}

ScreenAreaReader::ScreenAreaReader(PictureSource source, QObject *parent)
    : QObject(parent), mSource(std::move(source)) {}

ScreenAreaReader::~ScreenAreaReader() {
    // A QThread must not be destroyed while it runs, so the destructor waits for the reading.
    CloseOverlays();
    if (mWorker) {
        mWorker->wait();
    }
}

void ScreenAreaReader::Start() {
    if (isBusy()) {
        return;
    }
    const ScreenPictures pictures = mSource();
    if (!pictures.error.isEmpty()) {
        emit failed(pictures.error);
        return;
    }
    // No screens and no error means the user cancelled while taking the picture.
    if (pictures.screens.isEmpty()) {
        emit cancelled();
        return;
    }
    // Each overlay reports to this reader, and a choice or cancel on any screen closes all of
    // them.
    for (const ScreenPicture &screen : pictures.screens) {
        auto *overlay = new ScreenAreaOverlay(screen);
        connect(overlay, &ScreenAreaOverlay::chosen, this, &ScreenAreaReader::Read);
        connect(overlay, &ScreenAreaOverlay::cancelled, this, &ScreenAreaReader::Cancel);
        mOverlays.append(overlay);
        overlay->showFullScreen();
        overlay->raise();
        overlay->activateWindow();
    }
}

void ScreenAreaReader::Cancel() {
    CloseOverlays();
    emit cancelled();
}

void ScreenAreaReader::CloseOverlays() {
    // The list is emptied before closing, so isBusy no longer counts the overlays. A QPointer is
    // null for an overlay that was already deleted on close.
    for (const QPointer<ScreenAreaOverlay> &overlay : std::exchange(mOverlays, {})) {
        if (overlay) {
            overlay->close();
        }
    }
}

// The recognizer reads on a thread of its own; the window stays alive meanwhile.
void ScreenAreaReader::Read(const QImage &area) {
    CloseOverlays();
    // The recognizer is built at the first reading and reused later. The worker holds its own
    // shared pointer to it.
    if (!mRecognizer) {
        mRecognizer = std::make_shared<TextRecognizer>();
    }
    // This keeps isBusy true after the overlays are gone, until the result is reported.
    mReading = true;
    emit reading();
    // The worker writes the result and the finished handler reads it. Both hold the same shared
    // object, so it outlives whichever ends first.
    auto read = std::make_shared<RecognizedText>();
    mWorker.reset(QThread::create(
        [recognizer = mRecognizer, area, read] { *read = recognizer->Read(area); }));
    // With this reader as the context, the handler runs on the reader's thread and not on the
    // worker.
    connect(mWorker.get(), &QThread::finished, this, [this, read] {
        mReading = false;
        if (!read->error.isEmpty()) {
            emit failed(read->error);
        } else {
            emit textRead(read->text);
        }
    });
    mWorker->start();
}

}  // namespace quorvane
