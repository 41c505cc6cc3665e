#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>

#include "ocr/TextRecognition.h"

class QThread;

namespace quorvane {

// A picture of one screen and where the screen stands on the desktop.
struct ScreenPicture {
    QRect geometry;
    QImage picture;  // in device pixels
};

// Pictures of every screen, or why there are none; none and no reason when the user cancelled.
struct ScreenPictures {
    QList<ScreenPicture> screens;
    QString error;
};

// The screens' own contents, where the platform lets a program read them (Windows, X11 and
// XWayland); in a Wayland session without X11, the desktop portal's picture.
ScreenPictures TakeScreenPictures();
// What every screen shows; none where the platform keeps them from the program.
ScreenPictures GrabbedScreens();
#ifndef Q_OS_WIN
// The picture that the user takes through the desktop portal's Screenshot, interactive, shown
// as the primary screen's.
ScreenPictures PortalScreenPictures();
#endif

// One screen frozen under a full-screen window: the user drags a rectangle over its picture,
// framed while dragging. Esc or a right click cancels; a drag of no size is no choice.
class ScreenAreaOverlay : public QWidget {
    Q_OBJECT

public:
    explicit ScreenAreaOverlay(ScreenPicture screen);

signals:
    void chosen(const QImage &area);
    void cancelled();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRect Dragged() const;

    ScreenPicture mScreen;
    std::optional<QPoint> mStart;
    QPoint mEnd;
};

// From the frozen screens to the text of the area the user chose: the overlays, and the
// recognizer, loaded at first use and kept.
class ScreenAreaReader : public QObject {
    Q_OBJECT

public:
    using PictureSource = std::function<ScreenPictures()>;
    explicit ScreenAreaReader(PictureSource source = TakeScreenPictures, QObject *parent = nullptr);
    // Waits for a reading in progress, which nothing can cut short.
    ~ScreenAreaReader() override;

    // Freezes the screens; `textRead` or `failed` follows a choice, `cancelled` a cancel.
    // Ignored while an earlier one is in progress.
    void Start();
    bool isBusy() const { return !mOverlays.isEmpty() || mReading; }

signals:
    void cancelled();
    void reading();
    void textRead(const QString &text);
    void failed(const QString &message);

private:
    void Read(const QImage &area);
    void Cancel();
    void CloseOverlays();

    PictureSource mSource;
    QList<QPointer<ScreenAreaOverlay>> mOverlays;
    std::shared_ptr<TextRecognizer> mRecognizer;
    std::unique_ptr<QThread> mWorker;
    bool mReading = false;
};

}  // namespace quorvane
