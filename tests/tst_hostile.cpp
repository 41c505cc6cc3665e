/*
 * Points page fetching, Google reading and the main window at a local LoopbackServer scripted to
 * behave badly: resets, drips, oversized or compressed bodies, redirect loops and malformed HTTP.
 * Every exchange uses HostileLimits, which shortens the connect and exchange time-outs but keeps
 * the default body cap, and each row must finish within kRowBoundMs. Scripts build their large
 * bodies only when served, and cleanupTestCase compares peak memory with the figure taken in
 * initTestCase, bounding what the whole run grew by. The window tests find controls by name and
 * answer modal boxes through the window driver helpers.
 */
#include <QElapsedTimer>
#include <QTest>
#include <QTextEdit>

#include "support/Gzip.h"
#include "support/LoopbackServer.h"
#include "support/PeakMemory.h"
#include "support/ServiceStandIns.h"
#include "support/WindowDriver.h"
#include "translation/TranslateRequest.h"
#include "translation/modPub.h"
#include "ui/frmMain.h"

using namespace quorvane;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace window_driver;

// Registered so QTest data columns can hold a server script.
Q_DECLARE_METATYPE(LoopbackServer::Script)

namespace {

// The most any row may take, far above the one-second and two-second time-outs.
constexpr qint64 kRowBoundMs = 15'000;
// A well-formed page carrying the translation "译文", served where a row should succeed.
const QByteArray kTranslationPage = stand_in::ClassicPage(u"译文"_s);

// A 302 response with an empty body whose only header sends the client to the given location.
LoopbackServer::Script RedirectTo(const QByteArray &location) {
    return LoopbackServer::sending(
        LoopbackServer::response(302, {}, "Location: " + location + "\r\n"));
}

// The limits of every exchange here: short waits, the real body cap.
FetchLimits HostileLimits() {
    FetchLimits limits;
    // Short time-outs keep the stalling rows well inside kRowBoundMs.
    limits.connectTimeout = 1s;
    limits.exchangeTimeout = 2s;
    return limits;
}

}  // namespace

class TestHostile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { mPeakAtStartMiB = PeakMemoryMiB(); }
    void cleanupTestCase();
    void fetchPageSurvivesTheServer_data();
    void fetchPageSurvivesTheServer();
    void googleReadsAPageOfAnyShape_data();
    void googleReadsAPageOfAnyShape();
    void googleSurvivesTheServer_data();
    void googleSurvivesTheServer();
    void translateCommandSurvivesTheServer_data();
    void translateCommandSurvivesTheServer();
    void pastedTextIsSentByteForByte_data();
    void pastedTextIsSentByteForByte();
    void textTooLongToSendIsReportedAndTheWindowGoesOn();

private:
    qint64 mPeakAtStartMiB = 0;
};

// The whole table, with its bodies over the cap, stays within a bounded memory beyond what the
// program held at its start.
void TestHostile::cleanupTestCase() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer's shadow memory and quarantine make the peak meaningless");
#endif
    // Measured from the peak at the start, so what Qt and the test framework held before the first
    // row does not count.
    const qint64 grownMiB = PeakMemoryMiB() - mPeakAtStartMiB;
    qInfo("peak memory %lld MiB, %lld MiB at the start", grownMiB + mPeakAtStartMiB,
          mPeakAtStartMiB);
    QVERIFY2(grownMiB < 180, qPrintable(u"grew by %1 MiB"_s.arg(grownMiB)));
}

void TestHostile::fetchPageSurvivesTheServer_data() {
    QTest::addColumn<LoopbackServer::Script>("script");
    QTest::addColumn<QString>("expected");
    // The default cap, so the over-cap row serves exactly one byte more than it.
    const qsizetype cap = HostileLimits().maxBodyBytes;
    // The translation page padded with 4000 bytes: chopping 2000 bytes off the response leaves the
    // page whole but the body shorter than announced, and the fetch must still return nothing.
    const QByteArray body = kTranslationPage + QByteArray(4000, 'x');

    QTest::newRow("reset mid-body") << LoopbackServer::Script([body](auto &exchange) {
        exchange.send(LoopbackServer::response(200, body).chopped(2000));
        exchange.reset();
    }) << QString();
    // At one byte a second the response never completes before the two-second exchange time-out.
    QTest::newRow("drips a byte a second past the time-out")
        << LoopbackServer::Script(
               [body](auto &exchange) { exchange.drip(LoopbackServer::response(200, body), 1s); })
        << QString();
    // The large bodies are made when served, so the table does not hold them.
    QTest::newRow("body over the cap") << LoopbackServer::Script([cap](auto &exchange) {
        exchange.send(LoopbackServer::response(200, QByteArray(cap + 1, 'x')));
    }) << QString();
    // 33 chunks of 1 MiB each, sent chunked so there is no length to check before the body
    // arrives.
    QTest::newRow("chunked body over the cap") << LoopbackServer::Script([](auto &exchange) {
        exchange.send(
            LoopbackServer::chunkedResponse(200, QList<QByteArray>(33, QByteArray(1 << 20, 'x'))));
    }) << QString();
    QTest::newRow("gzip bomb") << LoopbackServer::sending(LoopbackServer::response(
                                      200, Gzip(QByteArray(1 << 20, '\0'), cap / (1 << 20) + 1),
                                      "Content-Encoding: gzip\r\n"))
                               << QString();
    QTest::newRow("redirect loop") << RedirectTo("/again") << QString();
    // Redirects to other schemes must not be followed.
    QTest::newRow("redirect to file://") << RedirectTo("file:///etc/passwd") << QString();
    QTest::newRow("redirect to ftp://") << RedirectTo("ftp://127.0.0.1:21/") << QString();
    // The first chunk announces 5 bytes but carries only "ab" before its line end.
    QTest::newRow("malformed chunking")
        << LoopbackServer::sending(
               "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab\r\nXYZ\r\n0\r\n\r\n")
        << QString();
    QTest::newRow("header line of a megabyte")
        << LoopbackServer::sending("HTTP/1.1 200 OK\r\nX-Long: " + QByteArray(1 << 20, 'h') +
                                   "\r\n\r\nbody")
        << QString();
}

void TestHostile::fetchPageSurvivesTheServer() {
    QFETCH(LoopbackServer::Script, script);
    QFETCH(QString, expected);
    LoopbackServer server(script);
    QElapsedTimer clock;
    clock.start();
    // Fetching /again makes the redirect-loop row's location the very path just requested.
    const QString page = FetchPage(server.root() + u"/again"_s, {.limits = HostileLimits()});
    // Sizes are compared first, so a mismatch reports two lengths rather than a huge string.
    QCOMPARE(page.size(), expected.size());
    QCOMPARE(page, expected);
    QVERIFY(clock.elapsed() < kRowBoundMs);
    // At most the first request plus maxRedirects hops reach the server.
    QVERIFY(server.requestLines().size() <= HostileLimits().maxRedirects + 1);
}

void TestHostile::googleReadsAPageOfAnyShape_data() {
    QTest::addColumn<QByteArray>("unit");  // repeated to 4 MB
    QTest::addColumn<QByteArray>("ending");
    QTest::newRow("opening tags that never close") << QByteArray("<div a ") << QByteArray();
    QTest::newRow("divs of other classes")
        << QByteArray("<div class=\"x\" data-class=\"result-container\">") << QByteArray();
    QTest::newRow("a result that never ends")
        << QByteArray("<div class=\"result-container\">") << QByteArray("text");
}

// Read in one pass: a hostile page is "no translation" well within the bound, not a hang.
void TestHostile::googleReadsAPageOfAnyShape() {
    QFETCH(QByteArray, unit);
    QFETCH(QByteArray, ending);
    // The unit is repeated (4 << 20) / unit.size() times, e.g. 599186 copies of the 7-byte "<div a
    // ", about 4 MiB, before the ending.
    const QByteArray page = unit.repeated((4 << 20) / unit.size()) + ending;
    LoopbackServer server(
        stand_in::Google({.page = stand_in::Always(LoopbackServer::keepAliveResponse(200, page))}),
        {.keepAlive = true});
    QElapsedTimer clock;
    clock.start();
    const TranslateResult result =
        TranslateText(u"猫"_s, TranslateDirection::Ja2Ch,
                      stand_in::Choice(u"google"_s, server.root()), {.limits = HostileLimits()});
    QCOMPARE(result.outcome, TranslateOutcome::NoTranslation);
    QVERIFY(clock.elapsed() < kRowBoundMs);
}

void TestHostile::googleSurvivesTheServer_data() {
    // The same rows as the fetch test; the expected column is left unused here.
    fetchPageSurvivesTheServer_data();
}

// Every endpoint of the row meets the same server; redirects are read, never followed.
void TestHostile::googleSurvivesTheServer() {
    QFETCH(LoopbackServer::Script, script);
    LoopbackServer server(script);
    QElapsedTimer clock;
    clock.start();
    const TranslateResult result =
        TranslateText(u"猫"_s, TranslateDirection::Ja2Ch,
                      stand_in::Choice(u"google"_s, server.root()), {.limits = HostileLimits()});
    QVERIFY(result.outcome != TranslateOutcome::Translated);
    QVERIFY(!result.translation);
    QVERIFY(clock.elapsed() < kRowBoundMs);
    // No more than three requests reach the server, since redirects add none.
    QVERIFY(server.requestLines().size() <= 3);
}

void TestHostile::translateCommandSurvivesTheServer_data() {
    QTest::addColumn<LoopbackServer::Script>("script");
    QTest::addColumn<bool>("failureBox");
    QTest::addColumn<QString>("status");
    QTest::newRow("silence") << LoopbackServer::Script([](auto &exchange) {
        // Ten spaces, one a second: never a valid response, and longer than the exchange time-out.
        exchange.drip(QByteArray(10, ' '), 1s);
    }) << true << u"翻译失败"_s;
    QTest::newRow("redirect loop") << RedirectTo("/loop") << true << u"翻译失败"_s;
    // A 500 page without a translation shows no failure box, only the status message.
    QTest::newRow("error page") << LoopbackServer::sending(
                                       LoopbackServer::response(500, "<h1>down</h1>"))
                                << false << u"错误:返回的页面中找不到译文"_s;
}

void TestHostile::translateCommandSurvivesTheServer() {
    QFETCH(LoopbackServer::Script, script);
    QFETCH(bool, failureBox);
    QFETCH(QString, status);
    LoopbackServer server(script);
    frmMain window(ServiceChain{stand_in::Classic(server.root())}, {.limits = HostileLimits()});
    window.show();
    Control<QTextEdit>(&window, u"txtTop"_s)->setPlainText(u"x"_s);
    const ModalBox box = AnswerModalBox([&window] { Click(&window, u"imgJa2Ch"_s); });
    // The box text is non-empty only when a failure box appeared.
    QCOMPARE(!box.text.isEmpty(), failureBox);
    const QString shown = Control<QTextEdit>(&window, u"rtbMsg"_s)->toPlainText();
    QVERIFY2(shown.startsWith(status), qPrintable(shown));
}

void TestHostile::pastedTextIsSentByteForByte_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("utf8");
    // Each unpaired surrogate goes out as U+FFFD, three bytes in UTF-8.
    QTest::newRow("unpaired surrogates") << (u"a"_s + QChar(0xD800) + u"b"_s + QChar(0xDFFF))
                                         << QByteArray(
                                                "a\xEF\xBF\xBD"
                                                "b\xEF\xBF\xBD");
    QTest::newRow("NUL characters") << u"a\0b"_s << QByteArray("a\0b", 3);
    QTest::newRow("emoji") << u"👍🏽🇯🇵"_s << u"👍🏽🇯🇵"_s.toUtf8();
    QTest::newRow("right-to-left") << u"שלום مرحبا"_s << u"שלום مرحبا"_s.toUtf8();
    QTest::newRow("looks like HTML") << u"<script>alert(1)</script>&amp;<b>"_s
                                     << QByteArray("<script>alert(1)</script>&amp;<b>");
    QTest::newRow("query syntax") << u"a&wb_lp=CHJA#x?y=%41"_s
                                  << QByteArray("a&wb_lp=CHJA#x?y=%41");
    QTest::newRow("no-break space, line separator") << u"a\u00A0b\u2028c"_s
                                                    << QByteArray(
                                                           "a\xC2\xA0"
                                                           "b\xE2\x80\xA8"
                                                           "c");
    // CRLF pairs are sent as a single LF.
    QTest::newRow("paragraph breaks go out as LF") << u"a\r\nb\nc"_s << QByteArray("a\nb\nc");
}

void TestHostile::pastedTextIsSentByteForByte() {
    QFETCH(QString, text);
    QFETCH(QByteArray, utf8);
    LoopbackServer server(LoopbackServer::sending(LoopbackServer::response(200, kTranslationPage)));
    frmMain window(ServiceChain{stand_in::Classic(server.root())}, {.limits = HostileLimits()});
    window.show();
    Control<QTextEdit>(&window, u"txtTop"_s)->setPlainText(text);
    Click(&window, u"imgCh2Ja"_s);
    QCOMPARE(server.requestLines().size(), 1);
    const QByteArray line = server.requestLines().constFirst();
    // The text lies between "before=" and "&wb_lp=" in the request line; 7 is the length of
    // "before=".
    const qsizetype start = line.indexOf("before=") + 7;
    const QByteArray sent = line.mid(start, line.indexOf("&wb_lp=") - start);
    QCOMPARE(QByteArray::fromPercentEncoding(sent), utf8);
    // Every byte is percent-encoded, three characters each, even ASCII: "a\0b" is 3 bytes and 9
    // characters.
    QCOMPARE(sent.size(), utf8.size() * 3);
    QCOMPARE(Control<QTextEdit>(&window, u"txtDown"_s)->toPlainText(), u"译文"_s);
}

void TestHostile::textTooLongToSendIsReportedAndTheWindowGoesOn() {
    LoopbackServer server(LoopbackServer::sending(LoopbackServer::response(200, kTranslationPage)));
    frmMain window(ServiceChain{stand_in::Classic(server.root())}, {.limits = HostileLimits()});
    window.show();
    auto *input = Control<QTextEdit>(&window, u"txtTop"_s);
    // 1 << 20 characters, each three bytes in UTF-8.
    input->setPlainText(QString(1 << 20, u'字'));
    const ModalBox box = AnswerModalBox([&window] { Click(&window, u"imgJa2Ch"_s); });
    QVERIFY(box.text.contains(u"减少一次性翻译的文字的数量"_s));
    // The refused text is never sent, and the input keeps all of it.
    QVERIFY(server.requestLines().isEmpty());
    QCOMPARE(input->toPlainText().size(), 1 << 20);

    // The window still translates a short text afterwards.
    input->setPlainText(u"短い"_s);
    Click(&window, u"imgJa2Ch"_s);
    QCOMPARE(Control<QTextEdit>(&window, u"txtDown"_s)->toPlainText(), u"译文"_s);
}

QTEST_MAIN(TestHostile)
#include "tst_hostile.moc"
