#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <thread>
#ifdef _WIN32
#include <windows.h>
#endif

#include "common/BuildInfo.h"
#include "support/LoopbackServer.h"
#include "support/ServiceStandIns.h"
#include "support/TestCertificates.h"
#include "translation/Messages.h"
#include "translation/TranslateRequest.h"
#include "translation/services/ServiceRows.h"

using namespace quorvane;
using namespace stand_in;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// addColumn and QFETCH need a registered metatype, so these declarations let outcomes, scripted
// answers and scripts be columns of test data.
Q_DECLARE_METATYPE(TranslateOutcome)
Q_DECLARE_METATYPE(stand_in::Answer)
Q_DECLARE_METATYPE(LoopbackServer::Script)

namespace {

// Shortens the rows. Any extra headers must each end in CRLF, as RedirectTo shows.
QByteArray Respond(int status, const QByteArray &body, const QByteArray &headers = {}) {
    return LoopbackServer::keepAliveResponse(status, body, headers);
}

// An empty-bodied 302 whose Location ends in CRLF. The rows use it for redirects to a sorry page
// or a consent host, and expect both to be read as refusals.
QByteArray RedirectTo(const QByteArray &location) {
    return Respond(302, {}, "Location: " + location + "\r\n");
}

// Built once and shared by every row that needs it, whether as the body of a 429 or of a plain
// 200.
const QByteArray kSorryPage = GoogleSorryPage();

using Reader = std::optional<QString> (*)(const HttpAnswer &);

// Every piece comes back as itself: the joined translation must be the text, byte for byte.
QByteArray Itself(const QString &text) {
    // The page reader takes GooglePage's markup back to the text, as the first page row of
    // googleReadsEachShapeOfAnswer checks.
    return GooglePage(text);
}

// The default text 猫 and the Ja2Ch direction are what googleFallsBackWithinOnePress expects in
// every request it checks.
TranslateResult ThroughGoogle(const LoopbackServer &server, const QString &text = u"猫"_s) {
    return TranslateText(text, TranslateDirection::Ja2Ch, Choice(u"google"_s, server.root()));
}

// Japanese, Chinese, ASCII, emoji, paragraphs and sentences, and one paragraph of 9,000
// characters without a sentence end: 20,000 characters in all.
QString MixedLongText() {
    // Sizes below are QString sizes, counted in UTF-16 units, so the emoji count two each.
    const QString sentences =
        u"吾輩は猫である。名前はまだ無い！どこで生れたか？ 我们一起去吧。Hello there. Fine!🐱 "_s;
    QString text;
    while (text.size() < 5'000) {
        text += sentences;
        // A blank line is added only when the size happens to be a multiple of 7, so paragraph
        // breaks fall at uneven places.
        if (text.size() % 7 == 0) {
            text += u"\n\n"_s;
        }
    }
    text += u"\n"_s;
    // Each turn adds two units, whether 文字 or a surrogate-pair emoji. The emoji lets the test
    // check that no piece begins with the low half of a pair.
    for (int i = 0; text.size() < 14'000; ++i) {
        text += i % 50 == 49 ? u"😀"_s : u"文字"_s;
    }
    // A CRLF blank line, so the splitting also meets Windows line ends.
    text += u"\r\n\r\n"_s;
    while (text.size() < 20'000) {
        text += u"日本語と中文、English words and e\u0301 marks\n"_s;
    }
    // The last loop can overshoot, and left trims the text to exactly 20,000 units. That tail
    // holds no surrogates, so the cut cannot split a pair.
    return text.left(20'000);
}

}  // namespace

// Each private slot is one test. Qt runs a slot's _data companion first to fill the rows it then
// runs on.
class TestServices : public QObject {
    Q_OBJECT

private slots:
    void googleReadsEachShapeOfAnswer_data();
    void googleReadsEachShapeOfAnswer();
    void googleFallsBackWithinOnePress_data();
    void googleFallsBackWithinOnePress();
    void googleAsksInTheTextsDirection_data();
    void googleAsksInTheTextsDirection();
    void longTextArrivesWholeFromEveryEndpoint_data();
    void longTextArrivesWholeFromEveryEndpoint();
    void refusingEndpointRestsTenMinutes();
    void silentHostCostsOneServiceTimeout();
    void endpointOnTheHostOfOneThatTimedOutIsNotAsked();
    void libreTranslatePostsAForm();
    void libreTranslateErrors_data();
    void libreTranslateErrors();
    void httpsVerifiesCertificates_data();
    void httpsVerifiesCertificates();
    void choosesTheService_data();
    void choosesTheService();
    void helpOpensTheServicesPage_data();
    void helpOpensTheServicesPage();
};

// Each row gives a reader, a body and the expected result, with nullopt for none. Rows at the end
// check that every reader rejects the sorry page, an empty body and the other readers' formats.
void TestServices::googleReadsEachShapeOfAnswer_data() {
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<std::optional<QString>>("translation");
    // Reader is a plain function pointer, so the three readers can be the values of one column.
    const Reader page = GooglePageTranslation;
    const Reader segments = GoogleSegmentsTranslation;
    const Reader dictionary = GoogleDictionaryTranslation;
    const std::optional<QString> none;

    QTest::newRow("page: among other markup")
        << page << GooglePage(u"我喜欢猫"_s) << std::optional(u"我喜欢猫"_s);
    // The class may follow other attributes. Named and hexadecimal character references are
    // decoded, and the newlines inside the div are kept.
    QTest::newRow("page: attributes around class, several lines, references")
        << page
        << QByteArray(
               "<div><div dir=\"ltr\" class=\"result-container\" lang=\"zh-CN\">第一行\n"
               "&lt;二&gt; &amp; &#x4E09;\n</div></div>")
        << std::optional(u"第一行\n<二> & 三\n"_s);
    QTest::newRow("page: single quotes, capitals")
        << page << QByteArray("<DIV CLASS='result-container'>译文</DIV>")
        << std::optional(u"译文"_s);
    // Only the first result-container div is read.
    QTest::newRow("page: the first of two")
        << page
        << QByteArray(
               "<div class=\"result-container\">一</div><div class=\"result-container\">二"
               "</div>")
        << std::optional(u"一"_s);
    // Neither an attribute merely ending in class nor a class value that only begins with
    // result-container counts. The class value must match exactly.
    QTest::newRow("page: another class's name is no result")
        << page
        << QByteArray(
               "<div data-class=\"result-container\">no</div><div class=\"result-container"
               "-x\">no</div><div class=\"result-container\">是</div>")
        << std::optional(u"是"_s);

    // The first string of each segment is joined with no separator, so a trailing newline is what
    // breaks the lines.
    QTest::newRow("segments: lines")
        << segments
        << QByteArray(R"([[["猫。\n","猫。\n",null,null,10],["我喜欢。","好き。",null,null,10]],)"
                      R"(null,"ja"])")
        << std::optional(u"猫。\n我喜欢。"_s);
    // A segment whose first element is null holds a transliteration, and it is skipped.
    QTest::newRow("segments: a transliteration tail")
        << segments
        << QByteArray(R"([[["我喜欢猫","猫が好き",null,null,10],)"
                      R"([null,null,"Wǒ xǐhuān māo","Neko ga suki"]],null,"ja"])")
        << std::optional(u"我喜欢猫"_s);
    // If nothing but a transliteration remains, there is no translation, not an empty one.
    QTest::newRow("segments: a transliteration only")
        << segments << QByteArray(R"([[[null,null,"Wǒ","Neko"]],null,"ja"])") << none;
    QTest::newRow("segments: none") << segments << QByteArray(R"([[],null,"ja"])") << none;

    // A dictionary answer is an array of strings, or of [text, language] pairs. Several parts are
    // joined as they are.
    QTest::newRow("dictionary: one part")
        << dictionary << QByteArray(R"(["我喜欢猫"])") << std::optional(u"我喜欢猫"_s);
    QTest::newRow("dictionary: a part and its language")
        << dictionary << QByteArray(R"([["我喜欢猫","ja"]])") << std::optional(u"我喜欢猫"_s);
    QTest::newRow("dictionary: several parts")
        << dictionary << QByteArray(R"(["第一句。","第二句。\n","第三行"])")
        << std::optional(u"第一句。第二句。\n第三行"_s);
    QTest::newRow("dictionary: several parts with their language")
        << dictionary << QByteArray(R"([["第一行\n","ja"],["第二行","ja"]])")
        << std::optional(u"第一行\n第二行"_s);
    // One element that is neither form spoils the whole answer. The part that could be read is not
    // kept.
    QTest::newRow("dictionary: an element that is no part")
        << dictionary << QByteArray(R"([["猫","ja"],3])") << none;
    QTest::newRow("dictionary: the segments' shape")
        << dictionary << QByteArray(R"([[[null,"猫"]],null,"ja"])") << none;
    QTest::newRow("dictionary: nothing") << dictionary << QByteArray("[]") << none;

    // Every reader gets a row for the sorry page and one for an empty body.
    const std::pair<const char *, Reader> readers[] = {
        {"page", page}, {"segments", segments}, {"dictionary", dictionary}};
    for (const auto &[name, reader] : readers) {
        QTest::addRow("%s: the sorry page", name) << reader << kSorryPage << none;
        QTest::addRow("%s: an empty answer", name) << reader << QByteArray() << none;
    }
    QTest::newRow("segments: a page with a result") << segments << GooglePage(u"猫"_s) << none;
    QTest::newRow("dictionary: a page with a result") << dictionary << GooglePage(u"猫"_s) << none;
}

// Builds the answer as if a 200 had arrived, with its text decoded from the body as UTF-8. The
// reader is thus tested with no server at all.
void TestServices::googleReadsEachShapeOfAnswer() {
    QFETCH(Reader, reader);
    QFETCH(QByteArray, body);
    QFETCH(std::optional<QString>, translation);
    const HttpAnswer answer{
        .received = true, .status = 200, .body = body, .text = QString::fromUtf8(body)};
    QCOMPARE(reader(answer), translation);
}

// Rows give each endpoint's scripted answer, the expected outcome and translation, and the
// endpoints the server saw, in the order they were asked.
void TestServices::googleFallsBackWithinOnePress_data() {
    QTest::addColumn<Answer>("page");
    QTest::addColumn<Answer>("segments");
    QTest::addColumn<Answer>("dictionary");
    QTest::addColumn<TranslateOutcome>("outcome");
    QTest::addColumn<QString>("translation");
    QTest::addColumn<QStringList>("asked");

    // This is the asking order. all.mid(0, n) means the first n endpoints were asked and the rest
    // were not.
    const QStringList all{u"segments"_s, u"dictionary"_s, u"page"_s};
    const Answer segments = Always(Respond(200, GoogleSegments({u"猫。\n"_s, u"我喜欢。"_s})));
    const Answer dictionary = Always(Respond(200, GoogleDictionary({u"词典"_s})));
    const Answer page = Always(Respond(200, GooglePage(u"网页"_s)));
    const Answer tooMany = Always(Respond(429, kSorryPage));
    // Each of these is expected to count as a refusal, including a 200 that carries the sorry page
    // and a redirect to a sorry or consent address.
    const std::pair<const char *, Answer> refusals[] = {
        {"429", tooMany},
        {"403", Always(Respond(403, "<html>Forbidden</html>"))},
        {"the sorry page", Always(Respond(200, kSorryPage))},
        {"redirect to /sorry/", Always(RedirectTo("/sorry/index?continue=x"))},
        {"redirect to consent.", Always(RedirectTo("https://consent.google.com/ml?continue=x"))},
    };
    for (const auto &[name, refusal] : refusals) {
        // The page is never asked here, so its answer is left default.
        QTest::addRow("segments: %s; the dictionary answers", name)
            << Answer() << refusal << dictionary << TranslateOutcome::Translated << u"词典"_s
            << all.mid(0, 2);
        QTest::addRow("JSON: %s; the page answers", name)
            << page << refusal << refusal << TranslateOutcome::Translated << u"网页"_s << all;
        // When every endpoint refuses, the outcome is Refused and there is no translation.
        QTest::addRow("all: %s", name)
            << refusal << refusal << refusal << TranslateOutcome::Refused << QString() << all;
    }
    // When segments answers, nothing else is asked, though the others would answer too.
    QTest::newRow("segments answer first")
        << page << segments << dictionary << TranslateOutcome::Translated << u"猫。\n我喜欢。"_s
        << all.mid(0, 1);
    // A 200 that is not JSON gives the JSON endpoints no translation, and the next endpoint is
    // asked.
    const Answer html = Always(Respond(200, "<html>not JSON</html>"));
    QTest::newRow("segments without a translation, the dictionary answers")
        << Answer() << html << Always(Respond(200, R"([["词典","ja"]])"))
        << TranslateOutcome::Translated << u"词典"_s << all.mid(0, 2);
    QTest::newRow("HTML everywhere: no translation")
        << html << html << html << TranslateOutcome::NoTranslation << QString() << all;
    const std::pair<const char *, QByteArray> wrongShapes[] = {
        {"an object", R"({"sentences":[]})"},
        {"no segments", R"([[],null,"ja"])"},
        {"a segment without text", R"([[[null,"猫"]],null,"ja"])"},
        {"a number", R"([[[1,"猫"]]])"},
        {"cut short", R"([[["猫","猫")"},
    };
    for (const auto &[name, json] : wrongShapes) {
        QTest::addRow("JSON of the wrong shape everywhere: %s", name)
            << Answer() << Always(Respond(200, json)) << Always(Respond(200, json))
            << TranslateOutcome::NoTranslation << QString() << all;
    }
    // The outcomes rank when nothing translates: Refused beats NoTranslation, which beats NoData.
    // This row and the next two check each step.
    QTest::newRow("a refusal outweighs an answer without a translation")
        << html << tooMany << html << TranslateOutcome::Refused << QString() << all;
    const Answer empty = Always(Respond(200, {}));
    QTest::newRow("an answer without a translation outweighs no data")
        << empty << html << empty << TranslateOutcome::NoTranslation << QString() << all;
    QTest::newRow("nothing anywhere: no data")
        << empty << empty << empty << TranslateOutcome::NoData << QString() << all;
}

// All three endpoints share one host, set up in the order page, segments, dictionary. Every
// request must carry 猫. A refusal's reason starts with "HTTP " even for the 200 sorry page and the
// redirects.
void TestServices::googleFallsBackWithinOnePress() {
    QFETCH(Answer, page);
    QFETCH(Answer, segments);
    QFETCH(Answer, dictionary);
    QFETCH(TranslateOutcome, outcome);
    QFETCH(QString, translation);
    QFETCH(QStringList, asked);
    LoopbackServer server(Google({page, segments, dictionary}), {.keepAlive = true});
    const TranslateResult result = ThroughGoogle(server);
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(result.translation.value_or(QString()), translation);
    QCOMPARE(GoogleEndpoints(server), asked);
    for (const QByteArray &request : server.requests()) {
        QCOMPARE(SentText(request), u"猫"_s);
    }
    if (outcome == TranslateOutcome::Refused) {
        QVERIFY2(result.reason.startsWith(u"HTTP "_s), qPrintable(result.reason));
    }
}

// The query escapes the space as %20 and the plus as %2B, so the plus is not read back as a space.
void TestServices::googleAsksInTheTextsDirection_data() {
    QTest::addColumn<TranslateDirection>("direction");
    QTest::addColumn<QStringList>("targets");
    // "猫 a+b" as a query value.
    const QString text = u"%E7%8C%AB%20a%2Bb"_s;
    // The JSON endpoints both use client=dict-chrome-ex. The page endpoint also sets hl to the
    // target language.
    QTest::newRow("Ja2Ch") << TranslateDirection::Ja2Ch
                           << QStringList{
                                  u"/translate_a/single?client=dict-chrome-ex&sl=ja&tl=zh-CN&dt=t&"
                                  u"ie=UTF-8&oe=UTF-8&q="_s +
                                      text,
                                  u"/translate_a/t?client=dict-chrome-ex&sl=ja&tl=zh-CN&q="_s +
                                      text,
                                  u"/m?sl=ja&tl=zh-CN&hl=zh-CN&ie=UTF-8&q="_s + text};
    QTest::newRow("Ch2Ja") << TranslateDirection::Ch2Ja
                           << QStringList{
                                  u"/translate_a/single?client=dict-chrome-ex&sl=zh-CN&tl=ja&dt=t&"
                                  u"ie=UTF-8&oe=UTF-8&q="_s +
                                      text,
                                  u"/translate_a/t?client=dict-chrome-ex&sl=zh-CN&tl=ja&q="_s +
                                      text,
                                  u"/m?sl=zh-CN&tl=ja&hl=ja&ie=UTF-8&q="_s + text};
}

// Google({}) leaves every endpoint at its default. Only the requests are checked: all three must
// be asked, each as a GET with a browser User-Agent.
void TestServices::googleAsksInTheTextsDirection() {
    QFETCH(TranslateDirection, direction);
    QFETCH(QStringList, targets);
    LoopbackServer server(Google({}), {.keepAlive = true});
    TranslateText(u"猫 a+b"_s, direction, Choice(u"google"_s, server.root()));
    QStringList asked;
    for (const QByteArray &request : server.requests()) {
        asked.append(QString::fromLatin1(Target(request)));
        QVERIFY(request.startsWith("GET "));
        QVERIFY2(request.contains("\r\nUser-Agent: Mozilla/5.0 "), request.constData());
    }
    QCOMPARE(asked, targets);
}

// In each row, every endpoint before the answering one refuses the first piece.
void TestServices::longTextArrivesWholeFromEveryEndpoint_data() {
    QTest::addColumn<LoopbackServer::Script>("script");
    QTest::addColumn<QStringList>("refusing");  // asked once, for the first piece
    QTest::addColumn<QString>("answering");     // asked for every piece
    const Answer tooMany = Always(Respond(429, kSorryPage));
    // The segments endpoint answers each line with itself, so the joined result must equal the
    // input.
    QTest::newRow("Google as it answers today")
        << GoogleToday([](const QString &line) { return line; }) << QStringList() << u"segments"_s;
    // Segments refuses first. The dictionary then answers each piece line by line. The page also
    // refuses, but it is never reached.
    QTest::newRow("the dictionary")
        << Google({.page = tooMany,
                   .segments = tooMany,
                   .dictionary = TranslatingBy(
                       [](const QString &piece) { return GoogleDictionary(LinesOf(piece)); })})
        << QStringList{u"segments"_s} << u"dictionary"_s;
    // Both JSON endpoints refuse, and the page gives each piece back.
    QTest::newRow("the page") << Google({.page = TranslatingBy(Itself),
                                         .segments = tooMany,
                                         .dictionary = tooMany})
                              << QStringList{u"segments"_s, u"dictionary"_s} << u"page"_s;
}

// Each piece's lines come back where they were; an endpoint that refused the first piece is not
// asked for the later ones.
void TestServices::longTextArrivesWholeFromEveryEndpoint() {
    // Beyond an exact round trip, this checks the number of pieces, the size of each address, the
    // endpoint variant, and that pieces never split a character or begin on a mark or low
    // surrogate.
    QFETCH(LoopbackServer::Script, script);
    QFETCH(QStringList, refusing);
    QFETCH(QString, answering);
    const QString text = MixedLongText();
    LoopbackServer server(script, {.keepAlive = true});
    const TranslateResult result = ThroughGoogle(server, text);
    QCOMPARE(result.outcome, TranslateOutcome::Translated);
    QCOMPARE(result.translation->size(), text.size());
    QVERIFY(*result.translation == text);
    const QList<QByteArray> requests = server.requests();
    // For example, in the page row with 12 requests, 12 - 2 = 10 pieces, and the endpoints
    // expected are segments, dictionary, then page ten times.
    const qsizetype pieces = requests.size() - refusing.size();
    QVERIFY2(pieces >= 8, qPrintable(QString::number(pieces)));
    QCOMPARE(GoogleEndpoints(server), refusing + QStringList(pieces, answering));
    for (const QByteArray &request : requests) {
        const qsizetype address = server.root().size() + Target(request).size();
        // The full address is the root plus the target, and it must stay within 8,000 characters.
        QVERIFY2(address <= 8'000, qPrintable(QString::number(address)));
        QVERIFY(!Target(request).contains("client=gtx"));
        const QString piece = SentText(request);
        QVERIFY(!piece.contains(QChar::ReplacementCharacter));
        QVERIFY(!piece.front().isMark() && !piece.front().isLowSurrogate());
    }
    // Every request must go over the one kept-alive connection.
    QCOMPARE(server.connections(), 1);
}

// An endpoint that refused is skipped for ten minutes; when all rest, the one whose rest ends
// first is asked, and only that one.
void TestServices::refusingEndpointRestsTenMinutes() {
    using namespace std::chrono;
    // The rests read time from this variable instead of the clock. Passing the same EndpointRests
    // to every press keeps the rests between presses.
    steady_clock::time_point now{};
    EndpointRests rests([&now] { return now; });
    // The dictionary answers until this flag is set, and then refuses.
    bool dictionaryRefuses = false;
    const Answer tooMany = Always(Respond(429, kSorryPage));
    LoopbackServer server(Google({.page = tooMany,
                                  .segments = tooMany,
                                  .dictionary =
                                      [&dictionaryRefuses](const QString &text) {
                                          return dictionaryRefuses
                                                     ? Respond(429, kSorryPage)
                                                     : Respond(200, GoogleDictionary({text}));
                                      }}),
                          {.keepAlive = true});
    // Sets the clock, presses once, and returns the outcome with only the endpoints asked during
    // that press.
    const auto press = [&](minutes at) {
        now = steady_clock::time_point(at);
        const qsizetype before = server.requests().size();
        const TranslateResult result = TranslateText(
            u"猫"_s, TranslateDirection::Ja2Ch, Choice(u"google"_s, server.root()), {}, &rests);
        return std::pair(result.outcome, GoogleEndpoints(server).mid(before));
    };
    using Press = std::pair<TranslateOutcome, QStringList>;
    const QString s = u"segments"_s, d = u"dictionary"_s, p = u"page"_s;
    // At 0 segments refuses and rests until 10. The dictionary answers.
    QCOMPARE(press(0min), Press(TranslateOutcome::Translated, {s, d}));
    // At 9 segments is still resting, so only the dictionary is asked.
    QCOMPARE(press(9min), Press(TranslateOutcome::Translated, {d}));
    // At 10 the rest has ended, so segments is asked, refuses again and rests until 20.
    QCOMPARE(press(10min), Press(TranslateOutcome::Translated, {s, d}));
    dictionaryRefuses = true;
    // At 11 segments rests. The dictionary and the page both refuse, and each rests until 21.
    QCOMPARE(press(11min), Press(TranslateOutcome::Refused, {d, p}));
    // The rests end: segments at 20, dictionary and page at 21; then segments at 22.
    QCOMPARE(press(12min), Press(TranslateOutcome::Refused, {s}));
    // The dictionary and the page both end at 21. The dictionary, earlier in the asking order, is
    // taken and now rests until 23.
    QCOMPARE(press(13min), Press(TranslateOutcome::Refused, {d}));
    // The page's rest, ending at 21, is now the earliest, so only the page is asked.
    QCOMPARE(press(14min), Press(TranslateOutcome::Refused, {p}));
}

// A host that accepts and never answers costs the service's time-out once, not an exchange's
// bound for each of its endpoints.
void TestServices::silentHostCostsOneServiceTimeout() {
    // With a one-second service time-out, the result must be NoData and marked timedOut. The bound
    // of 10 s leaves room for slow machines.
    const HeldService silent;
    QElapsedTimer clock;
    clock.start();
    const TranslateResult result = TranslateText(u"猫"_s, TranslateDirection::Ja2Ch,
                                                 Choice(u"google"_s, silent.server().root()),
                                                 {.limits = {.serviceTimeout = 1s}});
    const qint64 took = clock.elapsed();
    QCOMPARE(result.outcome, TranslateOutcome::NoData);
    QVERIFY(result.timedOut);
    // Far below one exchange's own bound of 30 s.
    QVERIFY2(took >= 1000 && took < 10'000, qPrintable(u"%1 ms"_s.arg(took)));
}

// The next endpoint would answer, but it is on the host that did not: it is not asked. (One that
// refused is followed: googleFallsBackWithinOnePress.)
void TestServices::endpointOnTheHostOfOneThatTimedOutIsNotAsked() {
    // A counter shared with the server's script. Only the first exchange sleeps without answering,
    // for 400 ms, which is longer than the 300 ms exchange time-out.
    std::atomic<int> requests{0};
    const LoopbackServer::Script answering = GoogleToday([](const QString &) { return u"猫"_s; });
    LoopbackServer server([&](LoopbackServer::Exchange &exchange) {
        // The post-increment makes this true only for the first request.
        if (requests++ == 0) {
            std::this_thread::sleep_for(400ms);
            return;
        }
        answering(exchange);
    });
    // The service time-out is large, so the exchange time-out is what ends segments. A count of
    // one request shows the other endpoints on that host were skipped.
    const TranslateResult result =
        TranslateText(u"猫"_s, TranslateDirection::Ja2Ch, Choice(u"google"_s, server.root()),
                      {.limits = {.exchangeTimeout = 300ms, .serviceTimeout = 10s}});
    QCOMPARE(result.outcome, TranslateOutcome::NoData);
    QVERIFY(result.timedOut);
    QCOMPARE(requests.load(), 1);
}

// The key holds & and =, so it can only read back whole if it is escaped in the form.
void TestServices::libreTranslatePostsAForm() {
    LoopbackServer server(
        LoopbackServer::sending(LoopbackServer::response(200, R"({"translatedText":"我喜欢猫"})")));
    ServiceChoice keyed = Choice(u"libretranslate"_s, server.root());
    keyed.key = u"k&y=1"_s;
    const TranslateResult result =
        TranslateText(u"猫が好き & more"_s, TranslateDirection::Ja2Ch, keyed);
    QCOMPARE(result.translation, std::optional(u"我喜欢猫"_s));
    const QByteArray request = server.requests().constFirst();
    QCOMPARE(server.requestLines(), QList<QByteArray>{"POST /translate HTTP/1.1"});
    QVERIFY(request.contains("\r\nContent-Type: application/x-www-form-urlencoded\r\n"));
    const QByteArray form = Body(request);
    QCOMPARE(FieldValue(form, "q"), u"猫が好き & more"_s);
    QCOMPARE(FieldValue(form, "source"), u"ja"_s);
    QCOMPARE(FieldValue(form, "target"), u"zh"_s);
    QCOMPARE(FieldValue(form, "format"), u"text"_s);
    QCOMPARE(FieldValue(form, "api_key"), u"k&y=1"_s);
    // Four ampersands means exactly the five fields q, source, target, format and api_key.
    QCOMPARE(form.count('&'), 4);

    LoopbackServer keyless(
        LoopbackServer::sending(LoopbackServer::response(200, R"({"translatedText":"猫"})")));
    // Without a key, no api_key field is sent. Ch2Ja gives source zh and target ja, and the field
    // order is checked byte for byte.
    TranslateText(u"猫"_s, TranslateDirection::Ch2Ja, Choice(u"libretranslate"_s, keyless.root()));
    const QByteArray keylessForm = Body(keyless.requests().constFirst());
    QCOMPARE(keylessForm, QByteArray("q=%E7%8C%AB&source=zh&target=ja&format=text"));
}

// The JSON "error" field becomes serviceError. Only 429 counts as a refusal, and every other
// failure here is NoTranslation.
void TestServices::libreTranslateErrors_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<TranslateOutcome>("outcome");
    QTest::addColumn<QString>("serviceError");
    QTest::newRow("400") << 400 << QByteArray(R"({"error":"Invalid request: missing q parameter"})")
                         << TranslateOutcome::NoTranslation
                         << u"Invalid request: missing q parameter"_s;
    QTest::newRow("403") << 403 << QByteArray(R"({"error":"Invalid API key"})")
                         << TranslateOutcome::NoTranslation << u"Invalid API key"_s;
    QTest::newRow("429") << 429 << QByteArray(R"({"error":"Too many request limits violations"})")
                         << TranslateOutcome::Refused << u"Too many request limits violations"_s;
    // Without an error field, serviceError is empty and the reason falls back to the status, here
    // "HTTP 500".
    QTest::newRow("500 without JSON") << 500 << QByteArray("Internal Server Error")
                                      << TranslateOutcome::NoTranslation << QString();
    // A 200 whose translatedText is not a string yields no translation, and its reason is "HTTP
    // 200".
    QTest::newRow("translatedText not a string")
        << 200 << QByteArray(R"({"translatedText":["猫"]})") << TranslateOutcome::NoTranslation
        << QString();
}

void TestServices::libreTranslateErrors() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(TranslateOutcome, outcome);
    QFETCH(QString, serviceError);
    LoopbackServer server(LoopbackServer::sending(LoopbackServer::response(status, body)));
    const TranslateResult result = TranslateText(u"猫"_s, TranslateDirection::Ja2Ch,
                                                 Choice(u"libretranslate"_s, server.root()));
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(result.serviceError, serviceError);
    QCOMPARE(result.reason, serviceError.isEmpty() ? u"HTTP %1"_s.arg(status) : serviceError);
}

void TestServices::httpsVerifiesCertificates_data() {
    QTest::addColumn<bool>("trusted");
    QTest::newRow("signed by the trusted authority") << true;
    QTest::newRow("self-signed") << false;
}

void TestServices::httpsVerifiesCertificates() {
#ifdef _WIN32
    // Wine's Schannel fails the loopback server's side of the handshake; Windows runs this.
    if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) {
        QSKIP("Wine's Schannel serves no TLS to the loopback server");
    }
#endif
    // The authority's file is passed as certificateAuthorities, so a server certificate signed by
    // that authority is accepted and a self-signed one is not.
    QFETCH(bool, trusted);
    const TestCertificates certificates;
    QVERIFY(certificates.isValid());
    LoopbackServer server(
        Google({.page = Always(Respond(200, GooglePage(u"安全"_s)))}),
        {.keepAlive = true,
         .tls = trusted ? certificates.signedByAuthority() : certificates.selfSigned()});
    QVERIFY(server.root().startsWith(u"https://"_s));
    // Five-second connect and exchange bounds keep a failed handshake from waiting long.
    const TranslateResult result =
        TranslateText(u"猫"_s, TranslateDirection::Ja2Ch, Choice(u"google"_s, server.root()),
                      {.limits = {.connectTimeout = 5s, .exchangeTimeout = 5s},
                       .certificateAuthorities = certificates.authorityFile()});
    if (trusted) {
        QCOMPARE(result.translation, std::optional(u"安全"_s));
        return;
    }
    // A rejected certificate gives NoData with a reason naming the certificate. The server records
    // no request, because no HTTP exchange took place.
    QCOMPARE(result.outcome, TranslateOutcome::NoData);
    QVERIFY2(result.reason.contains(u"certificate"_s), qPrintable(result.reason));
    QVERIFY(server.requests().isEmpty());
}

// An option overrides the environment, and both are parsed the same way. Every error ends by
// listing the service names.
void TestServices::choosesTheService_data() {
    QTest::addColumn<std::optional<QString>>("option");
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<QString>("name");  // of each service of the chain, joined by ','
    QTest::addColumn<QString>("root");  // of the first service's first endpoint
    QTest::addColumn<QString>("error");
    using Option = std::optional<QString>;
    const QString names = u"The services: "_s + AllNames() + u"."_s;
    // The expected default comes from parsing the build's own default, so the row follows however
    // the build is configured.
    const ServiceChoice buildDefault =
        ParseServiceChain(QStringLiteral(QUORVANE_DEFAULT_SERVICE)).chain->front();
    QTest::newRow("build default")
        << Option() << QByteArray() << buildDefault.service->name.toString()
        << buildDefault.FirstRoot() << QString();
    // A bare name takes that service's own root, here port 5000 on the loopback address.
    QTest::newRow("environment") << Option() << QByteArray("libretranslate") << u"libretranslate"_s
                                 << u"http://127.0.0.1:5000"_s << QString();
    QTest::newRow("option over environment")
        << Option(u"google=https://mirror.example:8443"_s) << QByteArray("libretranslate")
        << u"google"_s << u"https://mirror.example:8443"_s << QString();
    QTest::newRow("classic at its build root")
        << Option(u"classic"_s) << QByteArray() << u"classic"_s << ServiceRoot() << QString();
    // A bracketed IPv6 host is accepted as a root.
    QTest::newRow("IPv6 root") << Option(u"libretranslate=http://[::1]:5000"_s) << QByteArray()
                               << u"libretranslate"_s << u"http://[::1]:5000"_s << QString();
    QTest::newRow("unknown name") << Option(u"bing"_s) << QByteArray() << QString() << QString()
                                  << u"Unknown service 'bing'. "_s + names;
    QTest::newRow("unknown name in the environment")
        << Option() << QByteArray("yandex") << QString() << QString()
        << u"Unknown service 'yandex'. "_s + names;
    // A chain is comma-separated, and each element may set its own root. The checked root belongs
    // to the first service, deepl, at its own default.
    QTest::newRow("a chain") << Option(u"deepl,baidu=https://127.0.0.1:9,google"_s) << QByteArray()
                             << u"deepl,baidu,google"_s << u"https://api.deepl.com"_s << QString();
    QTest::newRow("a chain with an unknown name")
        << Option(u"deepl,bing"_s) << QByteArray() << QString() << QString()
        << u"Unknown service 'bing'. "_s + names;
    // A trailing comma leaves an empty name, which is reported as unknown.
    QTest::newRow("an empty element") << Option(u"deepl,"_s) << QByteArray() << QString()
                                      << QString() << u"Unknown service ''. "_s + names;
    const QString rootRule =
        u"A root is http:// or https:// and a host, with an optional port "
        u"and no path. "_s +
        names;
    // Each of these is rejected: a wrong or missing scheme, a path or trailing slash, a missing
    // host, a space, a port over 65535, user info, and a query.
    for (const char *root : {"ftp://example.org", "https://example.org/", "http://example.org/x",
                             "http://", "http://exa mple.org", "http://example.org:99999",
                             "http://user@example.org", "example.org", "http://example.org?q"}) {
        QTest::addRow("bad root %s", root)
            << Option(u"google="_s + QString::fromLatin1(root)) << QByteArray() << QString()
            << QString()
            << u"Not a service root: '%1'. "_s.arg(QString::fromLatin1(root)) + rootRule;
    }
}

// A chain is present exactly when the error is empty. The names of all services in the chain are
// checked, but only the first service's root.
void TestServices::choosesTheService() {
    QFETCH(std::optional<QString>, option);
    QFETCH(QByteArray, environment);
    QFETCH(QString, name);
    QFETCH(QString, root);
    QFETCH(QString, error);
    const ServiceChainOrError chosen = ChooseService(option, QString::fromUtf8(environment));
    QCOMPARE(chosen.error, error);
    QCOMPARE(chosen.chain.has_value(), error.isEmpty());
    if (chosen.chain) {
        QStringList names;
        for (const ServiceChoice &choice : *chosen.chain) {
            names.append(choice.service->name.toString());
        }
        QCOMPARE(names.join(u','), name);
        QCOMPARE(chosen.chain->front().FirstRoot(), root);
    }
}

// Google's page adds the Japanese-to-Chinese pair to whatever root is chosen. LibreTranslate's
// page is its root, and classic's is its root plus a fixed path.
void TestServices::helpOpensTheServicesPage_data() {
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("page");
    QTest::newRow("google") << u"google"_s << u"https://translate.google.com/?sl=ja&tl=zh-CN"_s;
    QTest::newRow("google elsewhere")
        << u"google=http://127.0.0.1:8"_s << u"http://127.0.0.1:8/?sl=ja&tl=zh-CN"_s;
    QTest::newRow("libretranslate") << u"libretranslate"_s << u"http://127.0.0.1:5000"_s;
    QTest::newRow("classic") << u"classic"_s << ServiceRoot() + u"/world/jiantizi/"_s;
}

void TestServices::helpOpensTheServicesPage() {
    QFETCH(QString, choice);
    QFETCH(QString, page);
    // Every choice in these rows parses, so the chain is taken without checking for an error.
    QCOMPARE(ParseServiceChain(choice).chain->front().HelpPage(), page);
}

// Runs the tests without a GUI application object. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestServices)
#include "tst_services.moc"
