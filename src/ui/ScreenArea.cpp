#include "ui/ScreenArea.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <cstdlib>

namespace quorvane {

namespace {

using namespace Qt::StringLiterals;

const QString kNoPicture =
    u"无法截取屏幕：这里既不能读取 X11 的屏幕，也没有桌面门户（xdg-desktop-portal）的截图服务。"_s;
// The user takes the portal's picture, and may take a while.
constexpr int kPortalTimeoutMs = 5 * 60 * 1000;

const QString kPortal = u"org.freedesktop.portal.Desktop"_s;
const QString kRequest = u"org.freedesktop.portal.Request"_s;

// The answer of one request of the desktop portal, listened for on the request's paths for as
// long as it lives.
class PortalResponse : public QObject {
    Q_OBJECT

public:
    explicit PortalResponse(QDBusConnection bus) : mBus(std::move(bus)) {}
    ~PortalResponse() override {
        for (const QString &path : std::as_const(mPaths)) {
            mBus.disconnect(kPortal, path, kRequest, u"Response"_s, this,
                            SLOT(Answer(uint, QVariantMap)));
        }
    }

    void Listen(const QString &path) {
        if (!mPaths.contains(path) && mBus.connect(kPortal, path, kRequest, u"Response"_s, this,
                                                   SLOT(Answer(uint, QVariantMap)))) {
            mPaths.append(path);
        }
    }

    std::optional<uint> response;
    QVariantMap results;
    QEventLoop wait;

public slots:
    void Answer(uint code, const QVariantMap &answer) {
        response = code;
        results = answer;
        wait.quit();
    }

private:
    QDBusConnection mBus;
    QStringList mPaths;
};

}  // namespace

ScreenPictures PortalScreenPictures() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return {{}, kNoPicture};
    }
    const QString token = u"quorvane%1"_s.arg(QRandomGenerator::global()->generate());
    const QString sender = bus.baseService().mid(1).replace(u'.', u'_');
    PortalResponse answer(bus);
    // Listened for before the call, so that an answer that comes at once is not missed.
    answer.Listen(u"/org/freedesktop/portal/desktop/request/%1/%2"_s.arg(sender, token));
    QDBusMessage call =
        QDBusMessage::createMethodCall(kPortal, u"/org/freedesktop/portal/desktop"_s,
                                       u"org.freedesktop.portal.Screenshot"_s, u"Screenshot"_s);
    call << QString() << QVariantMap{{u"handle_token"_s, token}, {u"interactive"_s, true}};
    const QDBusReply<QDBusObjectPath> handle = bus.call(call);
    if (!handle.isValid()) {
        return {{}, kNoPicture};
    }
    answer.Listen(handle.value().path());
    QTimer::singleShot(kPortalTimeoutMs, &answer.wait, &QEventLoop::quit);
    if (!answer.response) {
        answer.wait.exec();
    }
    if (answer.response != 0u) {
        return {};  // cancelled, or no answer in time
    }
    const QImage picture(QUrl(answer.results.value(u"uri"_s).toString()).toLocalFile());
    if (picture.isNull()) {
        return {{}, kNoPicture};
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    return {{{screen->geometry(), picture}}, {}};
}

ScreenPictures TakeScreenPictures() {
    if (QGuiApplication::platformName().startsWith(u"wayland"_s)) {
        return PortalScreenPictures();
    }
    ScreenPictures pictures;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QImage picture = screen->grabWindow(0).toImage();
        if (!picture.isNull()) {
            pictures.screens.append({screen->geometry(), picture});
        }
    }
    if (pictures.screens.isEmpty()) {
        pictures.error = kNoPicture;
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
    return {QPoint(std::min(mStart->x(), mEnd.x()), std::min(mStart->y(), mEnd.y())),
            QSize(std::abs(mEnd.x() - mStart->x()), std::abs(mEnd.y() - mStart->y()))};
}

void ScreenAreaOverlay::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.drawImage(rect(), mScreen.picture);
    const QRect area = Dragged();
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
    mStart.reset();
    update();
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
    if (pictures.screens.isEmpty()) {
        emit cancelled();
        return;
    }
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
    for (const QPointer<ScreenAreaOverlay> &overlay : std::exchange(mOverlays, {})) {
        if (overlay) {
            overlay->close();
        }
    }
}

// The recognizer reads on a thread of its own; the window stays alive meanwhile.
void ScreenAreaReader::Read(const QImage &area) {
    CloseOverlays();
    if (!mRecognizer) {
        mRecognizer = std::make_shared<TextRecognizer>();
    }
    mReading = true;
    emit reading();
    auto read = std::make_shared<RecognizedText>();
    mWorker.reset(QThread::create(
        [recognizer = mRecognizer, area, read] { *read = recognizer->Read(area); }));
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

#include "ScreenArea.moc"
