/*
 * Runs a scripted HTTP or HTTPS server on the loopback address in one background thread. The
 * constructor blocks until the server listens and its port is known. The thread then serves
 * connections one after another: it reads each request whole, records it under the mutex and hands
 * it to the script through an Exchange, looping on the same socket while keep-alive is set. Every
 * wait runs in 20 ms slices that check the shared stop flag, which the destructor sets before
 * joining. Static helpers build raw responses for scripts to send.
 */
#include "support/LoopbackServer.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <future>
#include <thread>

namespace {

constexpr int kPollMs = 20;
// Reading stops once 64 KiB have arrived, whether the request is complete or not.
constexpr qsizetype kMaxRequestBytes = 64 * 1024;

// The body length that a request head announces.
qsizetype ContentLength(const QByteArray &head) {
    // A head without the header counts as having no body, so such a request is complete at its
    // blank line; a value that does not parse also gives 0.
    for (const QByteArray &line : head.split('\n')) {
        if (line.toLower().startsWith("content-length:")) {
            return line.mid(15).trimmed().toLongLong();
        }
    }
    return 0;
}

bool IsComplete(const QByteArray &request) {
    const qsizetype headEnd = request.indexOf("\r\n\r\n");
    // Complete once the head, its four-byte blank line and the announced body are in: a head
    // ending at 100 with Content-Length 10 needs 114 bytes.
    return headEnd >= 0 && request.size() >= headEnd + 4 + ContentLength(request.left(headEnd));
}

// Reads one request, its head and the body it announces; "" when the client has gone, or when
// `giveUp` says so before the request began.
QByteArray ReadRequest(QTcpSocket &socket, const std::atomic<bool> &stopping,
                       const std::function<bool()> &giveUp) {
    QByteArray request;
    while (!IsComplete(request) && request.size() < kMaxRequestBytes && !stopping) {
        // A TLS socket may hold what arrived with its handshake, which no wait reports.
        if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(kPollMs)) {
            request += socket.readAll();
        } else if (socket.state() != QAbstractSocket::ConnectedState ||
                   (request.isEmpty() && giveUp())) {
            break;
        }
    }
    return request;
}

// Hands out its connections as TLS sockets that have not begun their handshake.
class TlsServer : public QTcpServer {
protected:
    // The handshake waits for StartTls, so it runs after the connection delay, on the serving
    // thread.
    void incomingConnection(qintptr descriptor) override {
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        addPendingConnection(socket);
    }
};

std::unique_ptr<QTcpServer> MakeServer(const std::optional<LoopbackServer::Tls> &tls) {
    return tls ? std::make_unique<TlsServer>() : std::make_unique<QTcpServer>();
}

bool StartTls(QTcpSocket &socket, const LoopbackServer::Tls &tls) {
    auto &secure = static_cast<QSslSocket &>(socket);
    secure.setLocalCertificate(QSslCertificate(tls.certificatePem));
    // The key is read as an RSA PEM; a handshake that does not finish within 5 s drops the
    // connection without recording a request or running the script.
    secure.setPrivateKey(QSslKey(tls.keyPem, QSsl::Rsa));
    secure.startServerEncryption();
    return secure.waitForEncrypted(5000);
}

QByteArray StatusLine(int status) {
    return "HTTP/1.1 " + QByteArray::number(status) + " Scripted\r\n";
}

}  // namespace

// Waits until everything is flushed, in poll slices; it returns false on a short write or a closed
// peer, and the caller learns whether the client is still connected.
bool LoopbackServer::Exchange::send(const QByteArray &bytes) {
    if (mSocket.write(bytes) != bytes.size()) {
        return false;
    }
    while (mSocket.bytesToWrite() > 0 && !mStopping) {
        if (!mSocket.waitForBytesWritten(kPollMs) &&
            mSocket.state() != QAbstractSocket::ConnectedState) {
            return false;
        }
    }
    return mSocket.state() == QAbstractSocket::ConnectedState;
}

void LoopbackServer::Exchange::drip(const QByteArray &bytes, std::chrono::milliseconds interval) {
    for (const char byte : bytes) {
        if (mStopping || !send(QByteArray(1, byte))) {
            return;
        }
        // Waiting for input notices a client that has closed its end.
        if (mSocket.waitForReadyRead(int(interval.count())) || mSocket.atEnd()) {
            mSocket.readAll();
        }
        if (mSocket.state() != QAbstractSocket::ConnectedState) {
            return;
        }
    }
}

void LoopbackServer::Exchange::reset() {
    mSocket.flush();
#ifdef _WIN32
    using Descriptor = SOCKET;
#else
    using Descriptor = int;
#endif
    // A zero linger makes the close an abortive one, so the client sees a reset instead of a clean
    // end; bytes not yet sent may be dropped.
    const linger abortive{1, 0};
    ::setsockopt(Descriptor(mSocket.socketDescriptor()), SOL_SOCKET, SO_LINGER,
                 reinterpret_cast<const char *>(&abortive), sizeof abortive);
    mSocket.abort();
}

LoopbackServer::LoopbackServer(Script script, quint16 port)
    : LoopbackServer(std::move(script), Options{.port = port}) {}

LoopbackServer::LoopbackServer(Script script, const Options &options)
    : mScript(std::move(script)), mOptions(options) {
    std::promise<quint16> listening;
    std::future<quint16> listeningPort = listening.get_future();
    // Capturing the promise by reference holds because the constructor waits on its future, and
    // the thread never touches it after set_value.
    mThread = std::thread([this, &listening] {
        const std::unique_ptr<QTcpServer> server = MakeServer(mOptions.tls);
        server->listen(QHostAddress::LocalHost, mOptions.port);
        // serverPort gives the port the system picked when asked for 0, and 0 when listening
        // failed.
        listening.set_value(server->serverPort());
        while (!mStopping) {
            if (!server->waitForNewConnection(kPollMs)) {
                continue;
            }
            // Connections are served strictly one at a time; a new client waits until the previous
            // connection ends or gives way.
            while (QTcpSocket *socket = server->nextPendingConnection()) {
                serve(*socket, *server);
                delete socket;
            }
        }
    });
    mPort = listeningPort.get();
}

LoopbackServer::~LoopbackServer() {
    mStopping = true;
    mThread.join();
}

void LoopbackServer::serve(QTcpSocket &socket, const QTcpServer &server) {
    // Every accepted connection counts, including those whose handshake then fails.
    ++mConnections;
    std::this_thread::sleep_for(mOptions.newConnectionDelay);
    if (mOptions.tls && !StartTls(socket, *mOptions.tls)) {
        return;
    }
    bool first = true;
    // An idle kept connection gives way to a new client, as one thread serves them all.
    const auto anotherClientWaits = [&] { return !first && server.hasPendingConnections(); };
    do {
        QByteArray head = ReadRequest(socket, mStopping, anotherClientWaits);
        // A first request is recorded even when empty, as when a client connects and sends
        // nothing; a later empty read means the client has gone or another is waiting.
        if (!first && head.isEmpty()) {
            break;
        }
        first = false;
        {
            const std::lock_guard lock(mMutex);
            mRequests.append(head);
        }
        Exchange exchange(socket, mStopping, std::move(head));
        mScript(exchange);
    } while (mOptions.keepAlive && socket.state() == QAbstractSocket::ConnectedState);
    if (socket.state() == QAbstractSocket::ConnectedState) {
        // A graceful close that gives the client up to one second to finish.
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState) {
            socket.waitForDisconnected(1000);
        }
    }
}

QString LoopbackServer::root() const {
    return (mOptions.tls ? QStringLiteral("https://127.0.0.1:%1")
                         : QStringLiteral("http://127.0.0.1:%1"))
        .arg(mPort);
}

QList<QByteArray> LoopbackServer::requests() const {
    const std::lock_guard lock(mMutex);
    return mRequests;
}

QList<QByteArray> LoopbackServer::requestLines() const {
    QList<QByteArray> lines;
    for (const QByteArray &request : requests()) {
        lines.append(request.left(request.indexOf("\r\n")));
    }
    return lines;
}

LoopbackServer::Script LoopbackServer::sending(QByteArray bytes) {
    return [bytes = std::move(bytes)](Exchange &exchange) { exchange.send(bytes); };
}

QByteArray LoopbackServer::response(int status, const QByteArray &body, const QByteArray &headers) {
    // Connection: close goes before the caller's headers.
    return keepAliveResponse(status, body, "Connection: close\r\n" + headers);
}

QByteArray LoopbackServer::keepAliveResponse(int status, const QByteArray &body,
                                             const QByteArray &headers) {
    return StatusLine(status) + "Content-Length: " + QByteArray::number(body.size()) + "\r\n" +
           headers + "\r\n" + body;
}

QByteArray LoopbackServer::chunkedResponse(int status, const QList<QByteArray> &chunks) {
    QByteArray bytes =
        StatusLine(status) + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    for (const QByteArray &chunk : chunks) {
        // Chunk sizes are in hex, so a 26-byte chunk is announced as "1a"; the final zero-size
        // chunk ends the body.
        bytes += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    }
    return bytes + "0\r\n\r\n";
}
