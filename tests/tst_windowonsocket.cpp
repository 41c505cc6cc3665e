/*
 * Tests WindowOnSocket, which claims a local socket name so that a later start can hand a request
 * or a text to the window already serving that name. A RecordingWindow stands in for the window
 * and turns each call it gets into a string, so each test compares the list it recorded. Each test
 * claims the name with ClaimName first, then runs the blocking static Ask functions on another
 * thread through CallBeside while the main thread runs the event loop that serves the socket.
 * AnswerTo writes raw lines of its own to check what the server refuses or drops.
 */
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <future>

#include "platform/WindowOnSocket.h"

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using namespace quorvane;
using namespace Qt::StringLiterals;

namespace {

// The window as the socket reaches it: what it was asked, in order.
class RecordingWindow : public RequestedWindow {
public:
    // The request is recorded as its enum's integer, so the data rows expect Show as "request 0"
    // up to ChooseServices as "request 3".
    void Fulfil(WindowRequest request) override { asked.append(u"request %1"_s.arg(int(request))); }
    void TranslateGivenText(const QString &text) override { asked.append(u"translate "_s + text); }
    void UseServicesFromStart(const QString &services) override {
        asked.append(u"services "_s + services);
    }
    QStringList asked;
};

// Runs `call`, which blocks on the socket, beside the event loop that serves it.
bool CallBeside(std::function<bool()> call) {
    // std::launch::async gives the call a thread of its own; a deferred call would run only at
    // get(), on this thread, where the event loop could not serve it.
    std::future<bool> answer = std::async(std::launch::async, std::move(call));
    // Polls without blocking, and each processEvents round of up to 10 ms lets the server side
    // accept, read and answer.
    while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return answer.get();
}

// What the window answers to `line`, written by a caller of its own.
QByteArray AnswerTo(const QString &name, const QByteArray &line) {
    // A bare socket separate from the Ask functions, so the bytes reach the server exactly as
    // given.
    QLocalSocket caller;
    caller.connectToServer(name);
    caller.write(line);
    QByteArray answer;
    (void)QTest::qWaitFor([&] {
        answer += caller.readAll();
        // A whole answer ends with a newline; an unconnected socket means no more will come.
        return answer.endsWith('\n') || caller.state() == QLocalSocket::UnconnectedState;
    });
    return answer;
}

}  // namespace

class TestWindowOnSocket : public QObject {
    Q_OBJECT

private slots:
    // mFolder lives as long as the test object, so every test function uses the same path.
    void init() { mName = mFolder.filePath(u"window"_s); }

    void laterStartHandsItsRequestOver_data() {
        QTest::addColumn<WindowRequest>("request");
        QTest::addColumn<QString>("services");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("show") << WindowRequest::Show << QString() << QStringList{u"request 0"_s};
        QTest::newRow("selection")
            << WindowRequest::TranslateSelection << QString() << QStringList{u"request 1"_s};
        QTest::newRow("screen area")
            << WindowRequest::TranslateScreenArea << QString() << QStringList{u"request 2"_s};
        // With a chain, the services reach the window before the request, so the expected list
        // holds two entries in that order.
        QTest::newRow("services dialog with a chain")
            << WindowRequest::ChooseServices << u"deepl,google"_s
            << QStringList{u"services deepl,google"_s, u"request 3"_s};
    }

    void laterStartHandsItsRequestOver() {
        QFETCH(WindowRequest, request);
        QFETCH(QString, services);
        QFETCH(QStringList, asked);
        RecordingWindow window;
        WindowOnSocket first(window, mName);
        // Served means this object holds the name; without it the ask below would find no one.
        QCOMPARE(first.ClaimName(), WindowOnSocket::Claim::Served);
        const QString name = mName;
        QVERIFY(
            CallBeside([=] { return WindowOnSocket::AskRunningWindow(request, services, name); }));
        QTRY_COMPARE(window.asked, asked);
    }

    void textIsTranslatedWhole() {
        RecordingWindow window;
        WindowOnSocket first(window, mName);
        QCOMPARE(first.ClaimName(), WindowOnSocket::Claim::Served);
        // The text mixes a newline, quotes, a backslash and a character outside the Basic
        // Multilingual Plane, so any of them lost or escaped wrongly changes what the window
        // records.
        const QString text = u"猫が好き\n\"引用\" \\ 😀"_s;
        const QString name = mName;
        QVERIFY(CallBeside([=] { return WindowOnSocket::AskToTranslate(text, name); }));
        QTRY_COMPARE(window.asked, QStringList{u"translate "_s + text});
    }

    void secondWindowFindsTheFirst() {
        RecordingWindow window;
        WindowOnSocket first(window, mName);
        WindowOnSocket second(window, mName);
        QCOMPARE(first.ClaimName(), WindowOnSocket::Claim::Served);
        QCOMPARE(second.ClaimName(), WindowOnSocket::Claim::HeldByAnother);
    }

    void withoutAWindowNothingIsHandedOver() {
        // No server holds the name, so the ask returns false.
        QVERIFY(!WindowOnSocket::AskRunningWindow(WindowRequest::Show, {}, mName));
    }

#ifdef Q_OS_UNIX
    // A window that was killed leaves its socket file on Unix: the next start serves in its place.
    void socketFileLeftByAnEndedWindowIsReplaced() {
        // Binds a socket file and closes it without listening, leaving the file behind as a killed
        // window would.
        const int left = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // qstrncpy bounds the copy by sun_path's size and ends it with a null.
        qstrncpy(address.sun_path, QFile::encodeName(mName).constData(), sizeof address.sun_path);
        QCOMPARE(::bind(left, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(left);
        RecordingWindow window;
        WindowOnSocket next(window, mName);
        QCOMPARE(next.ClaimName(), WindowOnSocket::Claim::Served);
    }
#endif

    void badRequestsAreRefused_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("not JSON") << QByteArray("show\n");
        QTest::newRow("unknown request") << QByteArray("{\"request\":\"format-disk\"}\n");
        // One byte over kLongestText tests the bound exactly; the next row holds the services
        // string to the same bound.
        QTest::newRow("text beyond the bound")
            << "{\"translate\":\"" + QByteArray(WindowOnSocket::kLongestText + 1, 'a') + "\"}\n";
        QTest::newRow("chain beyond the bound")
            << "{\"request\":\"show\",\"services\":\"" +
                   QByteArray(WindowOnSocket::kLongestText + 1, 'a') + "\"}\n";
    }

    void badRequestsAreRefused() {
        QFETCH(QByteArray, line);
        RecordingWindow window;
        WindowOnSocket first(window, mName);
        QCOMPARE(first.ClaimName(), WindowOnSocket::Claim::Served);
        // Each bad line is answered with "refused" and a newline.
        QCOMPARE(AnswerTo(mName, line), QByteArray("refused\n"));
        // The short wait gives a late call to the window time to show before the list is checked.
        QTest::qWait(50);
        QVERIFY(window.asked.isEmpty());
    }

    // A caller that never ends its line is dropped at the bound, and holds up no other.
    void endlessCallerIsDroppedAndOthersAreServed() {
        RecordingWindow window;
        WindowOnSocket first(window, mName);
        QCOMPARE(first.ClaimName(), WindowOnSocket::Claim::Served);
        // This socket connects and never writes, so a server that waited on it would hold up the
        // ask below.
        QLocalSocket silent;
        silent.connectToServer(mName);
        QVERIFY(silent.waitForConnected(1000));
        const QString name = mName;
        QVERIFY(CallBeside(
            [=] { return WindowOnSocket::AskRunningWindow(WindowRequest::Show, {}, name); }));
        // Twenty million bytes and no newline: the server drops this caller, so nothing comes
        // back.
        QCOMPARE(AnswerTo(mName, QByteArray(20'000'000, '[')), QByteArray());
        QTRY_COMPARE(window.asked, QStringList{u"request 0"_s});
    }

private:
    QTemporaryDir mFolder;
    QString mName;
};

QTEST_GUILESS_MAIN(TestWindowOnSocket)
#include "tst_windowonsocket.moc"
