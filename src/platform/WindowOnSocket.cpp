#include "platform/WindowOnSocket.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QTimer>
#include <optional>

namespace quorvane {

namespace {

using namespace Qt::StringLiterals;

// How long a later start waits for the window, and the window for a caller's request.
constexpr int kCallTimeoutMs = 5'000;
// A request's line at most: two texts at their longest, every character escaped in JSON.
constexpr qint64 kLongestLine = 2 * 6 * WindowOnSocket::kLongestText + 1024;

const QMap<WindowRequest, QString> &RequestNames() {
    static const QMap<WindowRequest, QString> names = {
        {WindowRequest::Show, u"show"_s},
        {WindowRequest::TranslateSelection, u"selection"_s},
        {WindowRequest::TranslateScreenArea, u"screen-area"_s},
        {WindowRequest::ChooseServices, u"services"_s}};
    return names;
}

// Writes `request` to the window listening under `name` and reads its answer: true for "ok".
bool Call(const QJsonObject &request, const QString &name) {
    const QDeadlineTimer deadline(kCallTimeoutMs);
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        return false;
    }
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    while (!socket.canReadLine() && socket.waitForReadyRead(int(deadline.remainingTime()))) {
    }
    return socket.readLine() == "ok\n";
}

}  // namespace

WindowOnSocket::WindowOnSocket(RequestedWindow &window, QString name)
    : mWindow(window),
      mName(std::move(name)),
      mLock(QDir::isAbsolutePath(mName) ? mName + u".lock"_s
                                        : QDir::temp().filePath(mName + u".lock"_s)) {
    mServer.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&mServer, &QLocalServer::newConnection, this, &WindowOnSocket::Accept);
}

QString WindowOnSocket::SessionSocketName() {
#ifdef Q_OS_WIN
    const QString user = qEnvironmentVariable("USERNAME");
#else
    const QString user = qEnvironmentVariable("USER");
#endif
    const QByteArray digest = QCryptographicHash::hash(user.toUtf8(), QCryptographicHash::Sha256);
    return u"com.example.quorvane-"_s + QString::fromLatin1(digest.toHex().left(16));
}

// Neither platform keeps a second server from listening under a name in use, Windows' pipes
// being shared and Unix's socket files replaced: the lock says whose the name is, and is free
// again once its holder ends, however it ends.
WindowOnSocket::Claim WindowOnSocket::ClaimName() {
    if (!mLock.tryLock(0)) {
        return mLock.error() == QLockFile::LockFailedError ? Claim::HeldByAnother : Claim::NoSocket;
    }
    // A socket file that a window which ended left behind.
    QLocalServer::removeServer(mName);
    return mServer.listen(mName) ? Claim::Served : Claim::NoSocket;
}

bool WindowOnSocket::AskRunningWindow(WindowRequest request, const QString &services,
                                      const QString &name) {
    QJsonObject call{{u"request"_s, RequestNames().value(request)}};
    if (!services.isEmpty()) {
        call.insert(u"services"_s, services);
    }
    return Call(call, name);
}

bool WindowOnSocket::AskToTranslate(const QString &text, const QString &name) {
    return Call({{u"translate"_s, text}}, name);
}

// Each caller has its time to write its request, on one line of bounded length.
void WindowOnSocket::Accept() {
    while (QLocalSocket *caller = mServer.nextPendingConnection()) {
        caller->setParent(this);
        connect(caller, &QLocalSocket::disconnected, caller, &QObject::deleteLater);
        QTimer::singleShot(kCallTimeoutMs, caller, &QLocalSocket::abort);
        connect(caller, &QLocalSocket::readyRead, caller, [this, caller] {
            if (caller->canReadLine()) {
                Answer(*caller, caller->readLine(kLongestLine));
            } else if (caller->bytesAvailable() > kLongestLine) {
                caller->abort();
            }
        });
    }
}

// The request runs after the caller has its answer: a translation dispatches events for as long
// as the service takes, and the caller does not wait for it.
void WindowOnSocket::Answer(QLocalSocket &caller, const QByteArray &line) {
    const QJsonObject call = QJsonDocument::fromJson(line).object();
    const QString services = call.value(u"services"_s).toString();
    const std::optional<QString> text = call.contains(u"translate"_s)
                                            ? std::optional(call.value(u"translate"_s).toString())
                                            : std::nullopt;
    const QString requestName = call.value(u"request"_s).toString();
    const bool known = text || RequestNames().values().contains(requestName);
    const bool fits =
        services.size() <= kLongestText && text.value_or(QString()).size() <= kLongestText;
    caller.write(known && fits ? "ok\n" : "refused\n");
    caller.disconnectFromServer();
    if (!known || !fits) {
        return;
    }
    const WindowRequest request = RequestNames().key(requestName);
    QMetaObject::invokeMethod(
        this,
        [this, services, text, request] {
            if (!services.isEmpty()) {
                mWindow.UseServicesFromStart(services);
            }
            if (text) {
                mWindow.TranslateGivenText(*text);
            } else {
                mWindow.Fulfil(request);
            }
        },
        Qt::QueuedConnection);
}

}  // namespace quorvane
