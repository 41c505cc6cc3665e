#include <dlfcn.h>
#include <netdb.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <string_view>

#include "app/TranslateCommand.h"
#include "common/RuntimeError.h"
#include "support/LoopbackServer.h"
#include "support/ServiceStandIns.h"

using namespace quorvane;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A window that records what the command does to it.
class ViewStub : public TranslateCommandView {
public:
    QString input = u"テスト"_s;
    // Cancelled, failed and abandoned runs must leave this text in the output box.
    QString output = u"earlier"_s;
    QStringList calls;

    QString inputText() const override { return input; }
    void setInputHighlighted(bool highlighted) override {
        calls.append(u"highlight %1"_s.arg(highlighted));
    }
    void setStatusText(const QString &text) override { calls.append(u"status "_s + text); }
    void setStatusCause(const QString &cause) override {
        // Empty causes are not recorded, so runs without a cause leave the compared calls lists
        // unchanged.
        if (!cause.isEmpty()) {
            calls.append(u"cause "_s + cause);
        }
    }
    QString outputText() const override { return output; }
    void setOutputText(const QString &text) override {
        output = text;
        calls.append(u"output "_s + text);
    }
    // Staleness is only stored, never added to calls, so the exact call lists compared below do
    // not include it.
    void setOutputStale(bool isStale) override { stale = isStale; }
    void setAnsweringService(const QString &, const QStringList &) override {}
    // Only the word "failure" goes into calls; the message and cause are kept apart for exact
    // comparison.
    void showFailureMessage(const QString &text, const QString &cause) override {
        calls.append(u"failure"_s);
        failure = text;
        failureCause = cause;
    }
    QString failure;
    QString failureCause;
    bool stale = false;
};

using stand_in::HeldService;

// The .invalid top-level domain is reserved and never resolves, so this name only reaches the
// stalling branch below.
constexpr char kStalledHost[] = "stalled.invalid";

bool IsDeepLHost(const char *node) {
    const std::string_view host(node);
    return host == "api.deepl.com" || host == "api-free.deepl.com";
}

}  // namespace

// Looking up kStalledHost takes eight seconds, as on a network whose name server does not
// answer; DeepL's hosts are not found at once; every other name is looked up as usual.
extern "C" int getaddrinfo(const char *node, const char *service, const addrinfo *hints,
                           addrinfo **found) {
    // It sleeps 8 s and then reports a temporary failure, like a lookup whose name server never
    // answers.
    if (node && std::strcmp(node, kStalledHost) == 0) {
        std::this_thread::sleep_for(8s);
        return EAI_AGAIN;
    }
    // EAI_NONAME makes each DeepL request fail at once with "host not found", without network
    // access.
    if (node && IsDeepLHost(node)) {
        return EAI_NONAME;
    }
    using Lookup = int (*)(const char *, const char *, const addrinfo *, addrinfo **);
    // RTLD_NEXT finds the next getaddrinfo in the lookup order, the C library's, so ordinary names
    // still resolve. The static keeps the lookup to the first call.
    static const auto lookUp = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return lookUp(node, service, hints, found);
}

class TestTranslateCommand : public QObject {
    Q_OBJECT

private slots:
    void eventsAreDispatchedDuringTheExchange();
    void secondRunDuringTheExchangeSupersedesIt();
    void cancelledTranslationLeavesTheBoxesAsTheyWere_data();
    void cancelledTranslationLeavesTheBoxesAsTheyWere();
    void cancelledStreamRestoresTheOutput();
    void failureNamesTheAddressAskedAndItsCause_data();
    void failureNamesTheAddressAskedAndItsCause();
    void unloadDuringTheExchangeAbandonsItAtOnce_data();
    void unloadDuringTheExchangeAbandonsItAtOnce();
    void runtimeErrorOfTheExchangeReachesTheCaller();
    void elapsedSecondsText_data();
    void elapsedSecondsText();
    void translationThatLandsIsKept_data();
    void translationThatLandsIsKept();
    void failedOrSupersededTranslationIsNotKept();
};

void TestTranslateCommand::eventsAreDispatchedDuringTheExchange() {
    HeldService service;
    ViewStub view;
    TranslateCommand command(view, {stand_in::Classic(service.server().root())});
    int ticks = 0;
    QTimer ticker;
    // The ticker fires every 20 ms while Run blocks. Releasing the service only on the tenth tick
    // proves timer events are dispatched during the exchange.
    connect(&ticker, &QTimer::timeout, this, [&] {
        if (++ticks == 10) {
            service.release();
        }
    });
    ticker.start(20);
    command.Run(TranslateDirection::Ja2Ch);
    QVERIFY(ticks >= 10);
    QCOMPARE(view.calls.mid(0, 2), (QStringList{u"status 翻译中 ..."_s, u"output 试验"_s}));
    QVERIFY(view.calls.value(2).startsWith(u"status 总计耗时: "_s));
    QVERIFY(!command.isRunning());
}

// The second press ends the first one's exchange, and its own translation lands in its place.
void TestTranslateCommand::secondRunDuringTheExchangeSupersedesIt() {
    HeldService service;
    ViewStub view;
    TranslateCommand command(view, {stand_in::Classic(service.server().root())});
    // This second Run is called from inside the first Run's event dispatch, and the service is
    // released only after it.
    QTimer::singleShot(100, this, [&] {
        command.Run(TranslateDirection::Ch2Ja);
        service.release();
    });
    command.Run(TranslateDirection::Ja2Ch);
    const QList<QByteArray> requests = service.server().requestLines();
    QCOMPARE(requests.size(), 2);
    QVERIFY(requests[0].contains("wb_lp=JACH"));
    QVERIFY(requests[1].contains("wb_lp=CHJA"));
    // Two "translating" statuses but a single output, and four calls in all, mean the superseded
    // first run adds nothing afterwards.
    QCOMPARE(view.calls.mid(0, 3),
             (QStringList{u"status 翻译中 ..."_s, u"status 翻译中 ..."_s, u"output 试验"_s}));
    QVERIFY(view.calls.value(3).startsWith(u"status 总计耗时: "_s));
    QCOMPARE(view.calls.size(), 4);
    QVERIFY(!command.isRunning());
}

void TestTranslateCommand::cancelledTranslationLeavesTheBoxesAsTheyWere_data() {
    QTest::addColumn<bool>("byEdit");
    QTest::newRow("Esc") << false;
    QTest::newRow("the input edited") << true;
}

// Nothing of a cancelled translation lands, however late its answer comes.
void TestTranslateCommand::cancelledTranslationLeavesTheBoxesAsTheyWere() {
    QFETCH(bool, byEdit);
    HeldService service;
    ViewStub view;
    TranslateCommand command(view, {stand_in::Classic(service.server().root())});
    QElapsedTimer sinceCancel;
    // The cancel comes at 100 ms, while the service is still held. Run must return within 1 s of
    // it.
    QTimer::singleShot(100, this, [&] {
        sinceCancel.start();
        if (byEdit) {
            view.input = u"テストです"_s;
            command.InputEdited();
        } else {
            command.Cancel();
        }
    });
    command.Run(TranslateDirection::Ja2Ch);
    QVERIFY2(sinceCancel.elapsed() < 1000, qPrintable(u"%1 ms"_s.arg(sinceCancel.elapsed())));
    QCOMPARE(view.calls, (QStringList{u"status 翻译中 ..."_s, u"status 已取消"_s}));
    QCOMPARE(view.output, u"earlier"_s);
    QVERIFY(view.stale);
    QVERIFY(!command.isRunning());

    // The next press translates as usual, and its translation is the input's.
    service.release();
    view.calls.clear();
    command.Run(TranslateDirection::Ja2Ch);
    QCOMPARE(view.output, u"试验"_s);
    QVERIFY(!view.stale);
}

// A model's translation that was showing as it arrived gives way to the box's earlier text.
void TestTranslateCommand::cancelledStreamRestoresTheOutput() {
    stand_in::ChatStream stream{.tokens = {u"我"_s, u"喜欢"_s, u"猫"_s}, .hold = 2};
    LoopbackServer server(stream.script());
    ViewStub view;
    TranslateCommand command(view, {stand_in::Choice(u"llm"_s, server.root() + u"/v1"_s)});
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        // The poll cancels once the first two of the three tokens are showing, during the streamed
        // answer.
        if (view.output == u"我喜欢"_s) {
            command.Cancel();
        }
    });
    poll.start(10);
    command.Run(TranslateDirection::Ja2Ch);
    // The stream's resume is released only after Run has returned.
    stream.resume.release();
    // The partial text was shown before the cancel, yet the box ends back at its earlier text.
    QVERIFY(view.calls.contains(u"output 我喜欢"_s));
    QCOMPARE(view.output, u"earlier"_s);
    QVERIFY(view.stale);
    QCOMPARE(view.calls.constLast(), u"status 已取消"_s);
}

void TestTranslateCommand::failureNamesTheAddressAskedAndItsCause_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("host");
    // A key ending in ":fx" is expected to go to the free plan's host and any other key to the
    // paid one. Both names fail at once through getaddrinfo above.
    QTest::newRow("a key of DeepL's free plan") << u"0123abcd:fx"_s << u"api-free.deepl.com"_s;
    QTest::newRow("a key of DeepL's paid plan") << u"0123abcd"_s << u"api.deepl.com"_s;
}

void TestTranslateCommand::failureNamesTheAddressAskedAndItsCause() {
    QFETCH(QString, key);
    QFETCH(QString, host);
    ViewStub view;
    TranslateCommand command(view, {{ServiceNamed(u"deepl"), {}, key}});
    command.Run(TranslateDirection::Ja2Ch);
    QCOMPARE(view.failure, u"从\"https://"_s + host +
                               u"\"获取数据失败，请检查代理设置是否正确或者尝试减少一次性翻译的文字"
                               u"的数量。如果还不能解决问题，请点帮助。"_s);
    // libcurl's own words, which name the host; the key is never among them.
    QVERIFY2(view.failureCause.contains(host), qPrintable(view.failureCause));
    // The key must not appear in the shown cause.
    QVERIFY(!view.failureCause.contains(key));
    QVERIFY(view.calls.contains(u"cause "_s + view.failureCause));
    QCOMPARE(view.output, u"earlier"_s);
    QVERIFY(view.stale);
    // What the status line says when the box has gone: a failure, never a translation running.
    const QStringList statuses = view.calls.filter(QRegularExpression(u"^status "_s));
    QVERIFY2(statuses.constLast().startsWith(u"status 翻译失败"_s),
             qPrintable(statuses.join(u'|')));
}

void TestTranslateCommand::unloadDuringTheExchangeAbandonsItAtOnce_data() {
    QTest::addColumn<bool>("stalledLookup");
    QTest::newRow("a silent server") << false;
    QTest::newRow("a name lookup that stalls") << true;
}

void TestTranslateCommand::unloadDuringTheExchangeAbandonsItAtOnce() {
    QFETCH(bool, stalledLookup);
    HeldService service;
    ViewStub view;
    TranslateCommand command(
        view,
        {stand_in::Classic(stalledLookup ? u"http://%1:9"_s.arg(QLatin1StringView(kStalledHost))
                                         : service.server().root())});
    QElapsedTimer sinceUnload;
    QTimer::singleShot(200, this, [&] {
        sinceUnload.start();
        // Abandon comes 200 ms into the exchange.
        command.Abandon();
    });
    command.Run(TranslateDirection::Ja2Ch);
    // Far below the service's five seconds and libcurl's own one-second wait.
    QVERIFY2(sinceUnload.elapsed() < 500, qPrintable(u"%1 ms"_s.arg(sinceUnload.elapsed())));
    // Only the opening status appears, so nothing of the abandoned exchange reaches the view.
    QCOMPARE(view.calls, QStringList{u"status 翻译中 ..."_s});
    QVERIFY(!command.isRunning());
    QCOMPARE(command.pageHtml(), QString());
}

// An address the client cannot parse is a runtime error, raised on the caller's thread.
void TestTranslateCommand::runtimeErrorOfTheExchangeReachesTheCaller() {
    ViewStub view;
    // A root that no choice accepts, so that the exchange raises.
    TranslateCommand command(view, {{stand_in::Classic(u"http://127.0.0.1:9"_s).service,
                                     u"http://exa mple.com:99999"_s}});
    QVERIFY_THROWS_EXCEPTION(RuntimeError, command.Run(TranslateDirection::Ja2Ch));
    // The command is no longer running after the error, so it can be run again.
    QVERIFY(!command.isRunning());
}

void TestTranslateCommand::elapsedSecondsText_data() {
    QTest::addColumn<qint32>("ms");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    const QLocale c = QLocale::c();
    const QLocale german(QLocale::German, QLocale::Germany);
    // Milliseconds become seconds with trailing zeros dropped, and the locale chooses the decimal
    // separator. For example, 1500 gives "1.5" and 1234567890 in German gives "1234567,89".
    QTest::newRow("0 ms") << 0 << c << u"0"_s;
    QTest::newRow("50 ms") << 50 << c << u"0.05"_s;
    QTest::newRow("999 ms") << 999 << c << u"0.999"_s;
    QTest::newRow("1500 ms") << 1500 << c << u"1.5"_s;
    QTest::newRow("2000 ms") << 2000 << c << u"2"_s;
    QTest::newRow("12345 ms") << 12345 << c << u"12.345"_s;
    QTest::newRow("1 ms") << 1 << c << u"0.001"_s;
    // Even the largest qint32 comes out in plain digits, without group separators or an exponent.
    QTest::newRow("no grouping, no exponent") << 2147483647 << c << u"2147483.647"_s;
    QTest::newRow("comma separator, 50 ms") << 50 << german << u"0,05"_s;
    QTest::newRow("comma separator, 12345 ms") << 12345 << german << u"12,345"_s;
    QTest::newRow("comma separator, large") << 1234567890 << german << u"1234567,89"_s;
}

void TestTranslateCommand::elapsedSecondsText() {
    QFETCH(qint32, ms);
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QCOMPARE(ElapsedSecondsText(ms, locale), text);
}

void TestTranslateCommand::translationThatLandsIsKept_data() {
    QTest::addColumn<bool>("keeping");
    QTest::newRow("kept") << true;
    QTest::newRow("switched off") << false;
}

void TestTranslateCommand::translationThatLandsIsKept() {
    QFETCH(bool, keeping);
    const QTemporaryDir home;
    // The history file lives in a temporary directory, so each row starts with an empty store.
    HistoryKeeper history(keeping, home.filePath(u"history.db"_s));
    HeldService service;
    ViewStub view;
    TranslateCommand command(view, {stand_in::Classic(service.server().root())},
                             {.history = &history});
    // A zero-time timer releases the service on the first event pass inside Run.
    QTimer::singleShot(0, this, [&] { service.release(); });
    command.Run(TranslateDirection::Ch2Ja);
    QCOMPARE(view.output, u"试验"_s);
    // The store is flushed before it is searched, so the check sees what the run stored.
    history.store().Flush();
    const QList<HistoryEntry> kept = history.store().Find({});
    // With keeping switched off, the landed translation still shows but leaves no entry.
    QCOMPARE(kept.size(), keeping ? 1 : 0);
    if (keeping) {
        QCOMPARE(kept[0].source, u"テスト"_s);
        QCOMPARE(kept[0].translation, u"试验"_s);
        QCOMPARE(kept[0].service, u"classic"_s);
        QCOMPARE(kept[0].direction, TranslateDirection::Ch2Ja);
    }
}

// A press that another takes the place of, and one that fails, leave nothing in the history.
void TestTranslateCommand::failedOrSupersededTranslationIsNotKept() {
    const QTemporaryDir home;
    HistoryKeeper history(true, home.filePath(u"history.db"_s));
    HeldService service;
    ViewStub view;
    TranslateCommand command(view, {stand_in::Classic(service.server().root())},
                             {.history = &history});
    // The second press, with different input, supersedes the first; its 第二 source must be the only
    // one kept.
    QTimer::singleShot(100, this, [&] {
        view.input = u"第二"_s;
        command.Run(TranslateDirection::Ch2Ja);
        service.release();
    });
    command.Run(TranslateDirection::Ja2Ch);
    // This command shares the same history, and DeepL's lookup fails at once, so this run fails.
    TranslateCommand failing(view, {{ServiceNamed(u"deepl"), {}, u"0123abcd"_s}},
                             {.history = &history});
    failing.Run(TranslateDirection::Ja2Ch);
    history.store().Flush();
    const QList<HistoryEntry> kept = history.store().Find({});
    // One entry remains: the second press's. The superseded and the failed runs stored nothing.
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept[0].source, u"第二"_s);
    QCOMPARE(kept[0].direction, TranslateDirection::Ch2Ja);
}

QTEST_GUILESS_MAIN(TestTranslateCommand)
#include "tst_translatecommand.moc"
