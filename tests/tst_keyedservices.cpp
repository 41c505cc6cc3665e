#include <QJsonDocument>
#include <QTest>

#include "support/KeyedStandIns.h"
#include "support/LoopbackServer.h"
#include "support/ServiceStandIns.h"
#include "translation/Messages.h"
#include "translation/TranslateRequest.h"
#include "translation/services/ServiceRows.h"

using namespace quorvane;
using namespace stand_in;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TranslateOutcome)
Q_DECLARE_METATYPE(TranslateDirection)

namespace {

// The services that send nothing without the user's key, each with its stand-in.
QStringList KeyedNames() {
    QStringList names;
    // Keeps each row that NeedsKey accepts, in the order Services() lists them, so the data tags
    // and loops below follow that order.
    for (const Service *service : Services()) {
        if (NeedsKey(*service)) {
            names.append(service->name.toString());
        }
    }
    return names;
}

// Built once during static initialisation, before any test runs; every loop and data table over it
// covers each keyed service.
const QStringList kKeyed = KeyedNames();

ServiceChoice Keyed(const QString &name, const LoopbackServer &server) {
    ServiceChoice choice = Choice(name, server.root());
    choice.key = KeyOf(name);
    return choice;
}

// A translation that shows which text it was made of, and that keeps its line breaks.
QString Marked(const QString &text) {
    // The brackets wrap the text without touching it, so line breaks inside a piece stay where
    // they were and can be checked after the pieces are joined.
    return u"〈"_s + text + u"〉"_s;
}

// Japanese and Chinese paragraphs, lines, blank lines and an emoji: 20,000 characters.
QString LongText() {
    const QString paragraph =
        u"吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。\n"
        u"我们一起去吧，好吗？🐱 \"引用\" と\\記号\n\n"_s;
    QString text;
    // Adds whole paragraphs until the text reaches at least 20,000 characters; left() then cuts it
    // to exactly 20,000, so it usually ends partway through a paragraph.
    while (text.size() < 20'000) {
        text += paragraph;
    }
    return text.left(20'000);
}

// What the stand-in's translation of `text` is when the service gets it in the given pieces: each
// piece marked, the white space between pieces kept.
bool IsMarkedWhole(const QString &translation, const QString &text) {
    QString unmarked = translation;
    unmarked.remove(u'〈').remove(u'〉');
    // Removing every bracket and comparing with the input checks content, order, line breaks and
    // blank lines at once; equal counts check that each bracket has a partner. For example,
    // "〈ab〉\n\n〈cd〉" against "ab\n\ncd" passes, while "〈ab\n\ncd" fails the count.
    return unmarked == text && translation.count(u'〈') == translation.count(u'〉');
}

}  // namespace

class TestKeyedServices : public QObject {
    Q_OBJECT

private slots:
    void requestIsAsTheServiceTakesIt_data();
    void requestIsAsTheServiceTakesIt();
    void keyNeverGoesIntoTheAddress();
    void signaturesMatchThePublishedExamples();
    void youdaoSignsTheShortenedInput_data();
    void youdaoSignsTheShortenedInput();
    void deepLFreeKeysGoToTheFreeApi();
    void regionComesFromTheKeyElseTheChoiceElseTheDefault_data();
    void regionComesFromTheKeyElseTheChoiceElseTheDefault();
    void errorsAreClassified_data();
    void errorsAreClassified();
    void longTextTakesAsFewRequestsAsAllowed_data();
    void longTextTakesAsFewRequestsAsAllowed();
    void wrongKeyIsRefusedByTheStandIn_data();
    void wrongKeyIsRefusedByTheStandIn();
    void keyMessagesNameThePlatformsTerminalProgramAndStore();
};

void TestKeyedServices::requestIsAsTheServiceTakesIt_data() {
    QTest::addColumn<QString>("service");
    QTest::addColumn<TranslateDirection>("direction");
    for (const QString &service : kKeyed) {
        // Two rows for each keyed service, one for each direction, tagged for example "deepl
        // ja2ch" and "deepl ch2ja".
        QTest::addRow("%s ja2ch", qPrintable(service)) << service << TranslateDirection::Ja2Ch;
        QTest::addRow("%s ch2ja", qPrintable(service)) << service << TranslateDirection::Ch2Ja;
    }
}

// The stand-in answers only a request that passes the service's own checks, signature included.
void TestKeyedServices::requestIsAsTheServiceTakesIt() {
    QFETCH(QString, service);
    QFETCH(TranslateDirection, direction);
    // keepAlive lets one connection carry several requests; here the text is short enough for one.
    LoopbackServer server(stand_in::Keyed(service, Marked), {.keepAlive = true});
    const QString text = u"猫が好き & 100% \"本当\"+α"_s;
    const TranslateResult result = TranslateText(text, direction, Keyed(service, server));
    QVERIFY2(result.outcome == TranslateOutcome::Translated, qPrintable(result.reason));
    QCOMPARE(result.translation, std::optional(Marked(text)));
    QCOMPARE(result.service, service);
    // A short text must take exactly one request, with no retries or extra calls.
    QCOMPARE(server.requests().size(), 1);
}

// Nothing of a key is in the request line; a secret that signs is nowhere in the request.
void TestKeyedServices::keyNeverGoesIntoTheAddress() {
    for (const QString &service : kKeyed) {
        LoopbackServer server(stand_in::Keyed(service, Marked), {.keepAlive = true});
        TranslateText(u"猫"_s, TranslateDirection::Ja2Ch, Keyed(service, server));
        const QByteArray request = server.requests().value(0);
        // A key such as "id:secret:region" splits into three parts, and none of them may appear in
        // the request line, which holds the method and the path with its query.
        const QStringList parts = KeyOf(service).split(u':');
        for (const QString &part : parts) {
            QVERIFY2(!server.requestLines().value(0).contains(part.toUtf8()), qPrintable(service));
        }
        // These three sign with the second part of the key, so that part must not appear anywhere
        // in the request bytes, headers and body included.
        if (service == u"baidu"_s || service == u"youdao"_s || service == u"tencent"_s) {
            QVERIFY2(!request.contains(parts[1].toUtf8()), qPrintable(service));
        }
    }
}

void TestKeyedServices::signaturesMatchThePublishedExamples() {
    // Baidu's sign is built from the app id, the query, the salt and the secret; the expected
    // value is a fixed 32-digit hex digest.
    QCOMPARE(BaiduSign(u"2015063000000001"_s, u"apple"_s, u"1435660288"_s, u"12345678"_s),
             u"f89f9594663708c1605f3d736d01d2d4"_s);
    // The last argument is a string to sign: the algorithm, a timestamp, the
    // date/service/tc3_request scope and a hex hash of the canonical request, one per line.
    QCOMPARE(TencentSignature(u"Gu5t9xGARNpq86cd98joQYCN3EXAMPLE"_s, u"2019-02-25"_s, u"cvm"_s,
                              "TC3-HMAC-SHA256\n1551113065\n2019-02-25/cvm/tc3_request\n"
                              "5ffe6a04c0664d6b969fab9a13bdab201d63ee709638e2749d62a09ca18d7031"),
             u"72e494ea809ad7a8c8f7a4507b9bddcbaa8e581f516e8da2f66e2c5a96525168"_s);
}

void TestKeyedServices::youdaoSignsTheShortenedInput_data() {
    QTest::addColumn<QString>("q");
    QTest::addColumn<QString>("input");
    // Exactly 20 characters is the boundary where the input is signed whole.
    QTest::newRow("20 characters, whole") << u"一二三四五六七八九十一二三四五六七八九十"_s
                                          << u"一二三四五六七八九十一二三四五六七八九十"_s;
    // For 21 characters the input becomes the first 10, then the length "21", then the last 10:
    // "abcdefghij" + "21" + "klmnopqrst".
    QTest::newRow("21 characters: first 10, length, last 10")
        << u"abcdefghij-klmnopqrst"_s << u"abcdefghij21klmnopqrst"_s;
}

void TestKeyedServices::youdaoSignsTheShortenedInput() {
    QFETCH(QString, q);
    QFETCH(QString, input);
    // SHA-256 in hex of key, input, salt, time and secret joined in that order, so the comparison
    // checks both the order and the shortening of q.
    const QByteArray expected =
        QCryptographicHash::hash(
            (u"key"_s + input + u"salt"_s + u"1700000000"_s + u"secret"_s).toUtf8(),
            QCryptographicHash::Sha256)
            .toHex();
    QCOMPARE(YoudaoSign(u"key"_s, q, u"salt"_s, u"1700000000"_s, u"secret"_s),
             QString::fromLatin1(expected));
}

void TestKeyedServices::deepLFreeKeysGoToTheFreeApi() {
    const Endpoint &endpoint = kDeepLService.endpoints.front();
    // The third field is the key; its ":fx" ending is what sends the request to the free host.
    ServiceChoice choice{&kDeepLService, {}, u"abc:fx"_s};
    QCOMPARE(choice.RequestOf(endpoint, {u"x"_s}, TranslateDirection::Ja2Ch).url,
             u"https://api-free.deepl.com/v2/translate"_s);
    choice.key = u"abc"_s;
    const HttpRequest pro = choice.RequestOf(endpoint, {u"x"_s}, TranslateDirection::Ja2Ch);
    QCOMPARE(pro.url, u"https://api.deepl.com/v2/translate"_s);
    // The key is sent in the Authorization header and not in the URL.
    QVERIFY(pro.headers.contains("Authorization: DeepL-Auth-Key abc"));
}

void TestKeyedServices::regionComesFromTheKeyElseTheChoiceElseTheDefault_data() {
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("region");     // the choice's, given apart from the key
    QTest::addColumn<QByteArray>("header");  // "" for no region header
    QTest::newRow("tencent's default")
        << u"tencent"_s << u"id:secret"_s << QString() << QByteArray("X-TC-Region: ap-guangzhou");
    QTest::newRow("tencent's choice") << u"tencent"_s << u"id:secret"_s << u"ap-beijing"_s
                                      << QByteArray("X-TC-Region: ap-beijing");
    // A region in the third part of the key wins over the choice's ap-beijing.
    QTest::newRow("tencent's key") << u"tencent"_s << u"id:secret:eu-frankfurt"_s << u"ap-beijing"_s
                                   << QByteArray("X-TC-Region: eu-frankfurt");
    // Azure without any region sends no region header at all.
    QTest::newRow("azure's global resource") << u"azure"_s << u"key"_s << QString() << QByteArray();
    QTest::newRow("azure's choice") << u"azure"_s << u"key"_s << u"westeurope"_s
                                    << QByteArray("Ocp-Apim-Subscription-Region: westeurope");
    QTest::newRow("azure's key") << u"azure"_s << u"key:eastus"_s << u"westeurope"_s
                                 << QByteArray("Ocp-Apim-Subscription-Region: eastus");
}

void TestKeyedServices::regionComesFromTheKeyElseTheChoiceElseTheDefault() {
    QFETCH(QString, service);
    QFETCH(QString, key);
    QFETCH(QString, region);
    QFETCH(QByteArray, header);
    const Service &row = *ServiceNamed(service);
    // The fourth field stays empty and the fifth is the region given apart from the key.
    const ServiceChoice choice{&row, {}, key, {}, region};
    const HttpRequest request =
        choice.RequestOf(row.endpoints.front(), {u"x"_s}, TranslateDirection::Ch2Ja);
    QList<QByteArray> regionHeaders;
    // Every header line with "Region:" is collected, so a region sent twice, once from the key and
    // once from the choice, gives two entries and fails the comparison.
    for (const QByteArray &line : request.headers) {
        if (line.contains("Region:")) {
            regionHeaders.append(line);
        }
    }
    QCOMPARE(regionHeaders, header.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{header});
}

void TestKeyedServices::errorsAreClassified_data() {
    QTest::addColumn<QString>("service");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<TranslateOutcome>("outcome");
    QTest::addColumn<QString>("serviceError");
    const auto row = [](const char *name, const char *service, int status, const char *body,
                        TranslateOutcome outcome, const QString &serviceError) {
        QTest::newRow(name) << QString::fromLatin1(service) << status << QByteArray(body) << outcome
                            << serviceError;
    };
    using O = TranslateOutcome;
    // DeepL is classified by HTTP status: 456 and 429 are Refused, 403 is KeyRefused, and 400 is
    // NoTranslation; serviceError is the body's message.
    row("deepl 456", "deepl", 456, R"({"message":"Quota exceeded"})", O::Refused,
        u"Quota exceeded"_s);
    row("deepl 429", "deepl", 429, R"({"message":"Too many requests"})", O::Refused,
        u"Too many requests"_s);
    row("deepl 403", "deepl", 403, R"({"message":"Forbidden"})", O::KeyRefused, u"Forbidden"_s);
    row("deepl 400", "deepl", 400, R"({"message":"Bad request"})", O::NoTranslation,
        u"Bad request"_s);
    // A 200 answer with fewer translations than texts sent is NoTranslation, with no service
    // error.
    row("deepl fewer translations than texts", "deepl", 200, R"({"translations":[]})",
        O::NoTranslation, QString());
    // Baidu reports errors in a 200 body; serviceError joins code and message, and a numeric
    // error_code (54001 below) is read like a string one.
    row("baidu 54003", "baidu", 200, R"({"error_code":"54003","error_msg":"Invalid Access Limit"})",
        O::Refused, u"54003 Invalid Access Limit"_s);
    row("baidu 54004", "baidu", 200, R"({"error_code":"54004","error_msg":"Insufficient balance"})",
        O::Refused, u"54004 Insufficient balance"_s);
    row("baidu 54005", "baidu", 200,
        R"({"error_code":"54005","error_msg":"Long query too frequently"})", O::Refused,
        u"54005 Long query too frequently"_s);
    row("baidu 52003", "baidu", 200, R"({"error_code":"52003","error_msg":"UNAUTHORIZED USER"})",
        O::KeyRefused, u"52003 UNAUTHORIZED USER"_s);
    row("baidu 54001 as a number", "baidu", 200,
        R"({"error_code":54001,"error_msg":"Invalid Sign"})", O::KeyRefused,
        u"54001 Invalid Sign"_s);
    row("baidu 58001", "baidu", 200, R"({"error_code":"58001","error_msg":"INVALID_TO_PARAM"})",
        O::NoTranslation, u"58001 INVALID_TO_PARAM"_s);
    // Youdao's serviceError is "errorCode" plus the code; 411 and 401 are Refused, while 108 and
    // 202 are KeyRefused.
    row("youdao 411", "youdao", 200, R"({"errorCode":"411"})", O::Refused, u"errorCode 411"_s);
    row("youdao 401", "youdao", 200, R"({"errorCode":"401"})", O::Refused, u"errorCode 401"_s);
    row("youdao 108", "youdao", 200, R"({"errorCode":"108"})", O::KeyRefused, u"errorCode 108"_s);
    row("youdao 202", "youdao", 200, R"({"errorCode":"202"})", O::KeyRefused, u"errorCode 202"_s);
    row("youdao 113", "youdao", 200, R"({"errorCode":"113"})", O::NoTranslation,
        u"errorCode 113"_s);
    // A translation without an errorCode of "0" is not accepted as a result.
    row("youdao translation without code 0", "youdao", 200, R"({"translation":["猫"]})",
        O::NoTranslation, QString());
    // Azure's serviceError joins the nested error code and message; 401 is KeyRefused, while 403
    // and 429 are Refused.
    row("azure 401", "azure", 401, R"({"error":{"code":401000,"message":"not authorized"}})",
        O::KeyRefused, u"401000 not authorized"_s);
    row("azure 403", "azure", 403, R"({"error":{"code":403001,"message":"free quota"}})",
        O::Refused, u"403001 free quota"_s);
    row("azure 429", "azure", 429, R"({"error":{"code":429000,"message":"too many"}})", O::Refused,
        u"429000 too many"_s);
    // Tencent reports errors in a 200 body as well; the rows pin AuthFailure as KeyRefused, the
    // limit and no-free-amount codes as Refused, and any other code as NoTranslation.
    row("tencent AuthFailure", "tencent", 200,
        R"({"Response":{"Error":{"Code":"AuthFailure.SecretIdNotFound","Message":"no id"}}})",
        O::KeyRefused, u"AuthFailure.SecretIdNotFound no id"_s);
    row("tencent LimitExceeded", "tencent", 200,
        R"({"Response":{"Error":{"Code":"LimitExceeded.LimitedAccessFrequency","Message":"slow"}}})",
        O::Refused, u"LimitExceeded.LimitedAccessFrequency slow"_s);
    row("tencent RequestLimitExceeded", "tencent", 200,
        R"({"Response":{"Error":{"Code":"RequestLimitExceeded","Message":"slow"}}})", O::Refused,
        u"RequestLimitExceeded slow"_s);
    row("tencent NoFreeAmount", "tencent", 200,
        R"({"Response":{"Error":{"Code":"FailedOperation.NoFreeAmount","Message":"none"}}})",
        O::Refused, u"FailedOperation.NoFreeAmount none"_s);
    row("tencent other", "tencent", 200,
        R"({"Response":{"Error":{"Code":"UnsupportedOperation.TextTooLong","Message":"long"}}})",
        O::NoTranslation, u"UnsupportedOperation.TextTooLong long"_s);
    row("caiyun 401", "caiyun", 401, R"({"message":"Invalid token"})", O::KeyRefused,
        u"Invalid token"_s);
    // An empty body with an error status still sets the outcome, and serviceError stays empty.
    row("caiyun 403", "caiyun", 403, "", O::KeyRefused, QString());
    row("caiyun 429", "caiyun", 429, "", O::Refused, QString());
    row("caiyun target not an array", "caiyun", 200, R"({"target":"猫"})", O::NoTranslation,
        QString());
}

void TestKeyedServices::errorsAreClassified() {
    QFETCH(QString, service);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(TranslateOutcome, outcome);
    QFETCH(QString, serviceError);
    // The server sends this one fixed response whatever arrives, so the key and signature play no
    // part here.
    LoopbackServer server(LoopbackServer::sending(LoopbackServer::response(status, body)));
    const TranslateResult result =
        TranslateText(u"猫"_s, TranslateDirection::Ja2Ch, Keyed(service, server));
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(result.serviceError, serviceError);
    // No error case may carry a partial translation.
    QVERIFY(!result.translation);
}

void TestKeyedServices::longTextTakesAsFewRequestsAsAllowed_data() {
    QTest::addColumn<QString>("service");
    QTest::addColumn<int>("fewest");
    QTest::addColumn<int>("most");
    // The text is 53,800 bytes of UTF-8, its JSON within DeepL's 128 KiB; its 690 lines that are
    // not blank take 53,457 bytes with their line breaks, which Baidu takes in nine requests.
    QTest::newRow("deepl") << u"deepl"_s << 1 << 1;
    QTest::newRow("azure") << u"azure"_s << 1 << 1;
    // The ranges leave room for how each client packs lines into requests; DeepL and Azure fit the
    // whole text into one.
    QTest::newRow("baidu") << u"baidu"_s << 9 << 10;
    QTest::newRow("youdao") << u"youdao"_s << 4 << 6;
    QTest::newRow("tencent") << u"tencent"_s << 10 << 12;
    QTest::newRow("caiyun") << u"caiyun"_s << 4 << 6;
}

// The stand-ins refuse a request over the service's bounds; the translation comes back whole, in
// order, its line breaks and blank lines where they were.
void TestKeyedServices::longTextTakesAsFewRequestsAsAllowed() {
    QFETCH(QString, service);
    QFETCH(int, fewest);
    QFETCH(int, most);
    LoopbackServer server(stand_in::Keyed(service, Marked), {.keepAlive = true});
    const QString text = LongText();
    const TranslateResult result =
        TranslateText(text, TranslateDirection::Ja2Ch, Keyed(service, server));
    QVERIFY2(result.outcome == TranslateOutcome::Translated, qPrintable(result.reason));
    // Checks that the joined pieces are the whole text, in order, each piece marked once.
    QVERIFY(IsMarkedWhole(*result.translation, text));
    const qsizetype requests = server.requests().size();
    QVERIFY2(requests >= fewest && requests <= most, qPrintable(QString::number(requests)));
    // All requests must share one keep-alive connection.
    QCOMPARE(server.connections(), 1);
}

void TestKeyedServices::wrongKeyIsRefusedByTheStandIn_data() {
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("key");
    QTest::newRow("deepl") << u"deepl"_s << u"other:fx"_s;
    QTest::newRow("baidu wrong secret") << u"baidu"_s << u"2015063000000001:87654321"_s;
    QTest::newRow("baidu wrong appid") << u"baidu"_s << u"2015063000000002:12345678"_s;
    QTest::newRow("youdao wrong secret") << u"youdao"_s << u"6d1d4ab1c22a1c7e:wrong"_s;
    QTest::newRow("azure wrong region")
        << u"azure"_s << u"a3f1c0d2e4b5968778695a4b3c2d1e0f:eastus"_s;
    QTest::newRow("tencent wrong secret")
        << u"tencent"_s << u"AKIDz8krbsJ5yKBZQpn74WFkmLPx3EXAMPLE:wrong:ap-shanghai"_s;
    QTest::newRow("caiyun") << u"caiyun"_s << u"wrong"_s;
}

// A signature made with another secret fails the stand-in's own check: the check is real.
void TestKeyedServices::wrongKeyIsRefusedByTheStandIn() {
    QFETCH(QString, service);
    QFETCH(QString, key);
    LoopbackServer server(stand_in::Keyed(service, Marked), {.keepAlive = true});
    ServiceChoice choice = Choice(service, server.root());
    choice.key = key;
    const TranslateResult result = TranslateText(u"猫"_s, TranslateDirection::Ja2Ch, choice);
    QCOMPARE(result.outcome, TranslateOutcome::KeyRefused);
}

// On Windows the terminal's program is quorvane-cli, and Windows' Credential Manager keeps the
// keys.
void TestKeyedServices::keyMessagesNameThePlatformsTerminalProgramAndStore() {
#ifdef Q_OS_WIN
    // The terminal command and the key store are named differently on Windows and on other
    // systems.
    const QString program = u"quorvane-cli --store-key "_s;
    const QString store = u"Windows 凭据管理器"_s;
#else
    const QString program = u"quorvane --store-key "_s;
    const QString store = u"桌面的密钥环"_s;
#endif
    // A chain with DeepL alone and no key, so a no-key message is due.
    const ServiceChain deepl{{ServiceNamed(u"deepl"), {}}};
    const QString terminal = NoKeyMessage(deepl, MessageReader::Terminal);
    // The terminal message shows the command with NAME in place of the service name, and names the
    // key store.
    QVERIFY2(terminal.contains(program + u"NAME"_s) && terminal.contains(store),
             qPrintable(terminal));
    QVERIFY(NoKeyMessage(deepl, MessageReader::Window).contains(store));
    // The refused-key message fills in the service's own name where the no-key message shows NAME.
    QVERIFY(
        KeyRefusedMessage(u"deepl"_s, {}, MessageReader::Terminal).contains(program + u"deepl"_s));
}

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestKeyedServices)
#include "tst_keyedservices.moc"
