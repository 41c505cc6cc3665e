#pragma once

#include <QLocalServer>
#include <QLockFile>

#include "common/WindowRequest.h"

namespace quorvane {

// The one window of a user's session behind a local socket, where there is no session bus: a
// named pipe open to the user alone on Windows. A later start connects, writes one request as a
// line of JSON and reads the answer; calls carry plain text only.
class WindowOnSocket : public QObject {
    Q_OBJECT

public:
    // The longest text a request may hand over, in UTF-16 code units.
    static constexpr qsizetype kLongestText = 1 << 20;

    enum class Claim { Served, NoSocket, HeldByAnother };

    // `name`: the socket's, the session's own unless a test gives another; a path where the
    // platform's sockets are files. Its lock file is beside it, or in the temporary folder.
    explicit WindowOnSocket(RequestedWindow &window, QString name = SessionSocketName());

    // Listens under the name, unless another window holds it.
    Claim ClaimName();
    // Asks the window that listens under `name` for `request`, after it takes the services
    // `services` ("" for its own) for its session; false when there is none, or it does not
    // answer in time.
    static bool AskRunningWindow(WindowRequest request, const QString &services = {},
                                 const QString &name = SessionSocketName());
    // Asks the window that listens under `name` to translate `text`.
    static bool AskToTranslate(const QString &text, const QString &name = SessionSocketName());

    // The socket's name for this user.
    static QString SessionSocketName();

private:
    void Accept();
    void Answer(QLocalSocket &caller, const QByteArray &line);

    RequestedWindow &mWindow;
    QString mName;
    QLockFile mLock;
    QLocalServer mServer;
};

}  // namespace quorvane
