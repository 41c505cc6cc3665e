/*
 * Takes the screens' pictures on Unix-like systems. On a Wayland platform it asks the desktop
 * portal's Screenshot over the session D-Bus. It then waits in a local event loop for the Response
 * signal of that request. Elsewhere it grabs the screens directly, and having no screens counts as
 * a failure. PortalResponse listens on the request's possible object paths and keeps the first
 * answer.
 */
#include "ui/ScreenArea.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QEventLoop>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QUrl>

namespace quorvane {

namespace {

using namespace Qt::StringLiterals;

// The same message serves when there is no session bus, when the portal call fails, when the
// picture can't be loaded and when no screen could be grabbed.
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
    // Each connection is undone here, so no later Response reaches a destroyed object.
    ~PortalResponse() override {
        for (const QString &path : std::as_const(mPaths)) {
            mBus.disconnect(kPortal, path, kRequest, u"Response"_s, this,
                            SLOT(Answer(uint, QVariantMap)));
        }
    }

    // A path already listened on is skipped. A path is recorded only when the connection
    // succeeded, so the destructor disconnects only what was connected.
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
    // Any answer ends the wait. The code is kept as is: 0 means the picture was taken.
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
    // The random token makes the request's path unique to this call.
    const QString token = u"quorvane%1"_s.arg(QRandomGenerator::global()->generate());
    // The predicted path uses the sender's unique bus name without its leading colon and with dots
    // as underscores; ":1.42" becomes "1_42".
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
    // The portal returns the request's real path, which may differ from the predicted one, so it
    // is listened on as well.
    answer.Listen(handle.value().path());
    // After five minutes the loop ends with no response recorded, which counts as no answer.
    QTimer::singleShot(kPortalTimeoutMs, &answer.wait, &QEventLoop::quit);
    // A quit that came before exec would not end a later exec, so the loop is entered only when no
    // answer has arrived yet.
    if (!answer.response) {
        answer.wait.exec();
    }
    // An empty response compares unequal to 0. A timeout or a non-zero code both give empty
    // pictures with no error, which callers take as a cancel.
    if (answer.response != 0u) {
        return {};  // cancelled, or no answer in time
    }
    // The results carry the picture as a file URL, which is loaded from its local path.
    const QImage picture(QUrl(answer.results.value(u"uri"_s).toString()).toLocalFile());
    if (picture.isNull()) {
        return {{}, kNoPicture};
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    return {{{screen->geometry(), picture}}, {}};
}

ScreenPictures TakeScreenPictures() {
    // Any platform name beginning with "wayland" uses the portal; under XWayland the platform is
    // not Wayland, so the screens are grabbed.
    if (QGuiApplication::platformName().startsWith(u"wayland"_s)) {
        return PortalScreenPictures();
    }
    ScreenPictures pictures = GrabbedScreens();
    if (pictures.screens.isEmpty()) {
        pictures.error = kNoPicture;
    }
    return pictures;
}

}  // namespace quorvane

#include "ScreenPicturesUnix.moc"
