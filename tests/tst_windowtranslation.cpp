/*
 * Drives the main window (frmMain) from end to end against a LoopbackServer on the local machine
 * that plays a scripted translation service. init gives each test a fresh server and window
 * through start, serving by default a classic page whose translation is 译文, and cleanup destroys
 * the window before the server. Tests that need another service, a key, settings or a held answer
 * call start again or replace mWindow directly. Checks read the boxes by object name (txtTop for
 * the input, txtDown for the output, rtbMsg for the status line) and the request lines the server
 * recorded. Modal boxes are answered through AnswerModalBox, and actions during a press are timed
 * with QTimer or hooked to the status line's textChanged.
 */
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include "app/TranslateCommand.h"
#include "config/Configuration.h"
#include "support/GlyphForms.h"
#include "support/KeyedStandIns.h"
#include "support/LoopbackServer.h"
#include "support/ServiceStandIns.h"
#include "support/UserHomes.h"
#include "support/WindowDriver.h"
#include "translation/Messages.h"
#include "ui/HistoryWindow.h"
#include "ui/StatusLine.h"
#include "ui/frmMain.h"

using namespace quorvane;
using namespace Qt::StringLiterals;
using namespace window_driver;

// Registers the script type so it can be a QTest data column, as
// otherServicesAnswerThroughTheWindow_data and secondPressAsksOnlyTheEndpointThatAnswered_data use
// it.
Q_DECLARE_METATYPE(LoopbackServer::Script)

namespace {

// A script whose reply is a 200 response carrying body unchanged, whether it holds a translation
// or not.
LoopbackServer::Script Serving(const QByteArray &body) {
    return LoopbackServer::sending(LoopbackServer::response(200, body));
}

// A 429 whose JSON error text carries HTML tags, so a test can check that the service's words are
// shown literally and not read as markup.
LoopbackServer::Script Serving429() {
    return LoopbackServer::sending(
        LoopbackServer::response(429, R"({"error":"<b>Slow</b> down"})"));
}

// 0xFFFFC0 in the 0x00BBGGRR form: red 192, green 255, blue 255, a pale cyan.
const QColor kFlash(192, 255, 255);

// The grey level of the darkest pixel the box's text area draws: 0 for black ink.
int DarkestInk(QTextEdit *box) {
    // Only the viewport is grabbed, so the frame and any scroll bar don't count; the minimum of
    // qGray over every pixel is 0 when black text is drawn and stays 255 on a blank white area.
    const QImage drawn = box->viewport()->grab().toImage();
    int darkest = 255;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            darkest = std::min(darkest, qGray(drawn.pixel(x, y)));
        }
    }
    return darkest;
}

QString AccessibleDescription(QWidget *widget) {
    // The Description text a screen reader gets; the stale-translation test compares it before and
    // after.
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description);
}

}  // namespace

class TestWindowTranslation : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void eachButtonTranslatesItsDirection_data();
    void eachButtonTranslatesItsDirection();
    void statusShowsTheElapsedSeconds();
    void unreachableServiceShowsTheFailureBox();
    void pageWithoutTranslationSaysSo();
    void otherServicesAnswerThroughTheWindow_data();
    void otherServicesAnswerThroughTheWindow();
    void secondPressAsksOnlyTheEndpointThatAnswered_data();
    void secondPressAsksOnlyTheEndpointThatAnswered();
    void modelsTranslationIsShownAsItArrives();
    void savedChainIsAskedInOrderAndTheAnsweringServiceShown();
    void translationIsShownAsPlainText();
    void whitespaceIsTranslatedLikeAnyText();
    void emptyInputWarnsAndFlashes();
    void secondClickDuringTheFlashIsIgnored();
    void secondClickDuringTheMessagePassTakesItsPlace();
    void escapeCancelsTheTranslationInProgress();
    void translationLeftStandingIsMarkedStaleUntilTheNextLands_data();
    void translationLeftStandingIsMarkedStaleUntilTheNextLands();
    void translationLeftStandingIsReadAloudInItsOwnLanguage();
    void controlReturnTranslatesInTheTextsDirection_data();
    void controlReturnTranslatesInTheTextsDirection();
    void selectionWithoutAPrimarySelectionIsTheClipboard();
    void givenTextDuringATranslationTakesItsPlace();
    void boxesDrawTheGlyphFormsOfTheirLanguage_data();
    void boxesDrawTheGlyphFormsOfTheirLanguage();
    void translationIsKeptAndComesBackFromTheHistory();
    void comparisonAndHistoryLeaveTheInputsSelection_data();
    void comparisonAndHistoryLeaveTheInputsSelection();
    void damagedHistoryIsSaidInTheStatusLine();

private:
    // Builds a one-service chain from the named service on this server's root, with the key when
    // one is given, and waits until the window is exposed so clicks and grabs reach it.
    void start(LoopbackServer::Script script, const QString &service = u"classic"_s,
               const QString &key = {}, CommandSettings settings = {});
    // Finds a box of the current window by object name; each call looks it up again, so it follows
    // a window that start replaced.
    QTextEdit *box(const QString &name) const { return Control<QTextEdit>(mWindow.get(), name); }

    std::unique_ptr<LoopbackServer> mServer;
    std::unique_ptr<frmMain> mWindow;
};

void TestWindowTranslation::start(LoopbackServer::Script script, const QString &service,
                                  const QString &key, CommandSettings settings) {
    mServer = std::make_unique<LoopbackServer>(std::move(script));
    ServiceChoice choice = stand_in::Choice(service, mServer->root());
    choice.key = key;
    mWindow = std::make_unique<frmMain>(ServiceChain{choice}, std::move(settings));
    mWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
}

void TestWindowTranslation::init() {
    start(Serving(stand_in::ClassicPage(u"译文"_s)));
}

// The window goes first, the reverse of the order start builds them, so no window outlives the
// server its chain points to.
void TestWindowTranslation::cleanup() {
    mWindow.reset();
    mServer.reset();
}

void TestWindowTranslation::eachButtonTranslatesItsDirection_data() {
    QTest::addColumn<QString>("button");
    // The wb_lp value the button must send.
    QTest::addColumn<QByteArray>("code");
    QTest::newRow("imgJa2Ch") << u"imgJa2Ch"_s << QByteArray("JACH");
    QTest::newRow("imgCh2Ja") << u"imgCh2Ja"_s << QByteArray("CHJA");
}

void TestWindowTranslation::eachButtonTranslatesItsDirection() {
    QFETCH(QString, button);
    QFETCH(QByteArray, code);
    box(u"txtTop"_s)->setPlainText(u"日本 a"_s);
    Click(mWindow.get(), button);
    // Every byte of the input is percent-encoded, the ASCII ones too: 日本 a becomes the UTF-8 bytes
    // E6 97 A5 E6 9C AC, then %20 for the space and %61 for a.
    QCOMPARE(mServer->requestLines(),
             QList<QByteArray>{"GET /world/jiantizi/?before=%E6%97%A5%E6%9C%AC%20%61&wb_lp=" +
                               code + "&big5=no HTTP/1.1"});
    QCOMPARE(box(u"txtDown"_s)->toPlainText(), u"译文"_s);
    // The whole page is kept, not just the translation taken from it, and the status line is built
    // from the same seconds string the command reports.
    QCOMPARE(mWindow->translateCommand().pageHtml(),
             QString::fromUtf8(stand_in::ClassicPage(u"译文"_s)));
    QVERIFY(!mWindow->translateCommand().seconds().isEmpty());
    QCOMPARE(box(u"rtbMsg"_s)->toPlainText(),
             u"总计耗时: "_s + mWindow->translateCommand().seconds() + u"秒"_s);
}

void TestWindowTranslation::statusShowsTheElapsedSeconds() {
    // The window reads one tick at the start of the press and one at the end: 2500 - 1000 = 1500
    // ms, shown as 1.5.
    QList<qint32> ticks = {1000, 2500};
    // This window uses init's server but a tick source of its own.
    mWindow = std::make_unique<frmMain>(
        ServiceChain{stand_in::Classic(mServer->root())},
        CommandSettings{.tickSource = [&ticks] { return ticks.takeFirst(); }});
    mWindow->show();
    box(u"txtTop"_s)->setPlainText(u"x"_s);
    Click(mWindow.get(), u"imgJa2Ch"_s);
    QCOMPARE(box(u"rtbMsg"_s)->toPlainText(), u"总计耗时: 1.5秒"_s);
    QCOMPARE(mWindow->translateCommand().seconds(), u"1.5"_s);
}

void TestWindowTranslation::unreachableServiceShowsTheFailureBox() {
    box(u"txtTop"_s)->setPlainText(u"first"_s);
    // A first press that succeeds sets the seconds, the page and the output that the failed press
    // must then leave or clear.
    Click(mWindow.get(), u"imgJa2Ch"_s);
    const QString seconds = mWindow->translateCommand().seconds();
    const QString root = mServer->root();
    // With its server gone, the root refuses connections, so the second press fails in the
    // transfer, not in reading a page.
    mServer.reset();

    box(u"txtTop"_s)->setPlainText(u"second"_s);
    const ModalBox failure = AnswerModalBox([this] { Click(mWindow.get(), u"imgJa2Ch"_s); });
    QCOMPARE(failure.title, u"Quorvane"_s);
    QCOMPARE(failure.icon, QMessageBox::Warning);
    QCOMPARE(failure.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(failure.text,
             u"从\""_s + root +
                 u"\"获取数据失败，请检查代理设置是否正确或者尝试减少一次性翻译的文字的"
                 u"数量。如果还不能解决问题，请点帮助。"_s);
    // libcurl's own words on the refused connection, which name the address.
    QVERIFY2(failure.details.contains(QUrl(root).host()), qPrintable(failure.details));
    // Once the box is closed, nothing is said to run: the line tells of the failure, and its
    // tooltip holds the cause as the box's details gave it.
    QVERIFY2(box(u"rtbMsg"_s)->toPlainText().startsWith(u"翻译失败"_s),
             qPrintable(box(u"rtbMsg"_s)->toPlainText()));
    // The tooltip is compared with the HTML-escaped details, so the cause shows as text even if it
    // contains markup characters.
    QVERIFY(box(u"rtbMsg"_s)->toolTip().contains(failure.details.toHtmlEscaped()));
    // After the failure the earlier translation stays, the seconds keep the first press's value,
    // and the page is cleared.
    QCOMPARE(box(u"txtDown"_s)->toPlainText(), u"译文"_s);
    QCOMPARE(mWindow->translateCommand().seconds(), seconds);
    QCOMPARE(mWindow->translateCommand().pageHtml(), QString());
}

void TestWindowTranslation::pageWithoutTranslationSaysSo() {
    start(Serving("<html>maintenance</html>"));
    box(u"txtDown"_s)->setPlainText(u"earlier"_s);
    box(u"txtTop"_s)->setPlainText(u"x"_s);
    // An empty text means no box was shown: a page without a translation is reported only in the
    // status line.
    const ModalBox none = AnswerModalBox([this] { Click(mWindow.get(), u"imgCh2Ja"_s); });
    QCOMPARE(none.text, QString());
    QCOMPARE(box(u"rtbMsg"_s)->toPlainText(), u"错误:返回的页面中找不到译文"_s);
    QCOMPARE(box(u"txtDown"_s)->toPlainText(), u"earlier"_s);
    // The page is kept although it had no translation, while the seconds stay empty and the output
    // keeps what it had.
    QCOMPARE(mWindow->translateCommand().pageHtml(), u"<html>maintenance</html>"_s);
    QCOMPARE(mWindow->translateCommand().seconds(), QString());
}

void TestWindowTranslation::otherServicesAnswerThroughTheWindow_data() {
    // Columns: the service, its key, the server's script, the box text expected (empty for no
    // box), the start of the status line, and the output afterwards.
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("key");
    QTest::addColumn<LoopbackServer::Script>("script");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("output");
    // The same 429 answer is kept open and reused in each slot it fills.
    const stand_in::Answer tooMany =
        stand_in::Always(LoopbackServer::keepAliveResponse(429, "<html>Too Many</html>"));
    QTest::newRow("google translates")
        << u"google"_s << QString()
        << stand_in::Google({.page = stand_in::TranslatingBy([](const QString &text) {
                                 return stand_in::GooglePage(u"译:"_s + text);
                             })})
        << QString() << u"总计耗时: "_s << u"译:猫が好き"_s;
    QTest::newRow("google refuses")
        << u"google"_s << QString() << stand_in::Google({tooMany, tooMany, tooMany})
        << RefusalMessage(u"HTTP 429"_s, MessageReader::Window) << RefusalStatus() << u"earlier"_s;
    // The reason in the service's JSON error is added to the no-translation status line.
    QTest::newRow("libretranslate says why")
        << u"libretranslate"_s << QString() << Serving(R"({"error":"Invalid API key"})")
        << QString() << u"错误:返回的页面中找不到译文 Invalid API key"_s << u"earlier"_s;
    // The no-key message names the service chain, so the same one-service chain is built here to
    // produce the expected text.
    const ServiceChain deepl{{ServiceNamed(u"deepl"), {}}};
    QTest::newRow("deepl without a key asks no one")
        << u"deepl"_s << QString() << LoopbackServer::Script()
        << NoKeyMessage(deepl, MessageReader::Window) << NoKeyStatus() << u"earlier"_s;
    QTest::newRow("deepl refuses the key")
        << u"deepl"_s << u"wrong:fx"_s << stand_in::Keyed(u"deepl"_s, stand_in::Translator())
        << KeyRefusedMessage(u"deepl"_s, u"Forbidden"_s, MessageReader::Window)
        << KeyRefusedStatus() << u"earlier"_s;
}

// The box column shadows the member box(), so the boxes of the window are reached through
// this->box in this test.
void TestWindowTranslation::otherServicesAnswerThroughTheWindow() {
    QFETCH(QString, service);
    QFETCH(QString, key);
    QFETCH(LoopbackServer::Script, script);
    QFETCH(QString, box);
    QFETCH(QString, status);
    QFETCH(QString, output);
    start(script, service, key);
    this->box(u"txtDown"_s)->setPlainText(u"earlier"_s);
    this->box(u"txtTop"_s)->setPlainText(u"猫が好き"_s);
    const ModalBox shown = AnswerModalBox([this] { Click(mWindow.get(), u"imgJa2Ch"_s); });
    QCOMPARE(shown.text, box);
    // A window user has no terminal: the message points to the services dialog. A service's
    // words in it are shown as they stand.
    QVERIFY(box.isEmpty() || (box.contains(u"“服务”"_s) && !box.contains(u"--service"_s)));
    // Any box shown is plain text, so a service's words in it can't be taken as markup.
    QVERIFY(box.isEmpty() || shown.format == Qt::PlainText);
    QVERIFY2(this->box(u"rtbMsg"_s)->toPlainText().startsWith(status),
             qPrintable(this->box(u"rtbMsg"_s)->toPlainText()));
    QCOMPARE(this->box(u"txtDown"_s)->toPlainText(), output);
}

// The stand-in holds the rest of its stream until the output box shows its first piece, which
// the window's thread sees while the exchange runs.
void TestWindowTranslation::modelsTranslationIsShownAsItArrives() {
    // The two pieces sum to the final output 我喜欢猫; until resume is released, only the first piece
    // reaches the window.
    stand_in::ChatStream stream{{u"我"_s, u"喜欢猫"_s}, 1};
    mServer = std::make_unique<LoopbackServer>(stream.script());
    // A chain written as llm=<root>/v1 is parsed as a user would give it; value() expects the
    // parse to succeed.
    mWindow = std::make_unique<frmMain>(
        ParseServiceChain(u"llm="_s + mServer->root() + u"/v1"_s).chain.value());
    mWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
    box(u"txtDown"_s)->setPlainText(u"earlier"_s);
    box(u"txtTop"_s)->setPlainText(u"猫が好き"_s);
    bool shownWhileStreaming = false;
    QTimer watch;
    // Polled every millisecond on the window's thread: the resume is released only once the output
    // shows exactly the first piece, so shownWhileStreaming being true proves the piece was drawn
    // before the stream ended.
    connect(&watch, &QTimer::timeout, this, [&] {
        if (!shownWhileStreaming && box(u"txtDown"_s)->toPlainText() == u"我"_s) {
            shownWhileStreaming = true;
            stream.resume.release();
        }
    });
    watch.start(1);
    Click(mWindow.get(), u"imgJa2Ch"_s);
    QVERIFY(shownWhileStreaming);
    QCOMPARE(box(u"txtDown"_s)->toPlainText(), u"我喜欢猫"_s);
    QVERIFY(box(u"rtbMsg"_s)->toPlainText().startsWith(u"总计耗时: "_s));
}

// The chain that the settings file keeps, as a start without --service reads it: its first
// service refuses, the second answers, and the status line names the second beside its own text.
void TestWindowTranslation::savedChainIsAskedInOrderAndTheAnsweringServiceShown() {
    const QTemporaryDir configHome;
    // The settings home points at an empty temporary folder only while the chain is written and
    // read back, then it is set back before the window is made.
    const QByteArray before = qgetenv(user_homes::kSettingsHome);
    qputenv(user_homes::kSettingsHome, configHome.path().toUtf8());
    LoopbackServer refusing(Serving429());
    mServer = std::make_unique<LoopbackServer>(Serving(stand_in::ClassicPage(u"译文"_s)));
    // libretranslate is saved first and points at the server that refuses; classic is second. An
    // empty result from WriteSavedServices means the write succeeded.
    QVERIFY(WriteSavedServices({{u"libretranslate"_s, u"classic"_s},
                                {{u"libretranslate"_s, {refusing.root(), {}, {}}},
                                 {u"classic"_s, {mServer->root(), {}, {}}}}})
                .isEmpty());
    const ChosenChain chosen = ChosenServices(std::nullopt);
    qputenv(user_homes::kSettingsHome, before);
    mWindow = std::make_unique<frmMain>(*chosen.chain.chain);
    mWindow->show();

    box(u"txtTop"_s)->setPlainText(u"猫"_s);
    Click(mWindow.get(), u"imgJa2Ch"_s);
    // One request each: the refusal is not tried again, and the chain goes on to the next service.
    QCOMPARE(refusing.requestLines().size(), 1);
    QCOMPARE(mServer->requestLines().size(), 1);
    QCOMPARE(box(u"txtDown"_s)->toPlainText(), u"译文"_s);
    const auto *status = Control<StatusLine>(mWindow.get(), u"rtbMsg"_s);
    QCOMPARE(status->toPlainText(),
             u"总计耗时: "_s + mWindow->translateCommand().seconds() + u"秒"_s);
    const auto *service = Control<QLabel>(mWindow.get(), u"lblService"_s);
    QVERIFY(service->isVisible());
    QCOMPARE(service->text(), ServiceNamed(u"classic")->displayName.toString());
    // The first service's reason, in its own words as they stand: no markup of theirs is read.
    QTextDocument tooltip;
    tooltip.setHtml(service->toolTip());
    // Read back as HTML, the tooltip's plain text still holds <b>, so the service's tags were
    // escaped, not drawn.
    QCOMPARE(tooltip.toPlainText(), u"libretranslate: <b>Slow</b> down"_s);
    // The name does not cover the line: the line's text keeps to its left.
    QVERIFY(service->geometry().left() >= status->viewport()->geometry().right());
    // queryAccessibleInterface takes a non-const object, hence the const_cast; the accessible name
    // must carry both the status text and the service label.
    const QString spoken = QAccessible::queryAccessibleInterface(const_cast<StatusLine *>(status))
                               ->text(QAccessible::Name);
    QVERIFY2(spoken.startsWith(status->toPlainText()) && spoken.contains(service->text()),
             qPrintable(spoken));

    // A press that gives no translation names no service.
    mServer.reset();
    AnswerModalBox([this] { Click(mWindow.get(), u"imgJa2Ch"_s); });
    QVERIFY(!service->isVisible());
}

void TestWindowTranslation::secondPressAsksOnlyTheEndpointThatAnswered_data() {
    QTest::addColumn<LoopbackServer::Script>("script");
    // The Google endpoints asked on the first press and on the second.
    QTest::addColumn<QStringList>("firstPress");
    QTest::addColumn<QStringList>("secondPress");
    // A translation that returns the text unchanged, so each output must equal its input.
    const auto itself = [](const QString &text) { return text; };
    QTest::newRow("Google as it answers today")
        << stand_in::GoogleToday(itself) << QStringList{u"segments"_s}
        << QStringList{u"segments"_s};
    // The segments endpoint always answers 429 and the dictionary translates line by line: the
    // first press asks both, the second goes straight to the dictionary.
    QTest::newRow("segments refuse, the dictionary answers")
        << stand_in::Google({.segments = stand_in::Always(
                                 LoopbackServer::keepAliveResponse(429, "<html>Sorry</html>")),
                             .dictionary = stand_in::TranslatingBy([](const QString &text) {
                                 return stand_in::GoogleDictionary(stand_in::LinesOf(text));
                             })})
        << QStringList{u"segments"_s, u"dictionary"_s} << QStringList{u"dictionary"_s};
}

void TestWindowTranslation::secondPressAsksOnlyTheEndpointThatAnswered() {
    QFETCH(LoopbackServer::Script, script);
    QFETCH(QStringList, firstPress);
    QFETCH(QStringList, secondPress);
    start(script, u"google"_s);
    // The first text holds a line break and the second doesn't, and each press must give back its
    // own text.
    for (const QString &text : {u"猫\nが好き"_s, u"犬"_s}) {
        box(u"txtTop"_s)->setPlainText(text);
        Click(mWindow.get(), u"imgJa2Ch"_s);
        QCOMPARE(box(u"txtDown"_s)->toPlainText(), text);
    }
    // Endpoints of both presses in order, so an endpoint asked again on the second press would
    // show up.
    QCOMPARE(stand_in::GoogleEndpoints(*mServer), firstPress + secondPress);
}

void TestWindowTranslation::translationIsShownAsPlainText() {
    const QString markup = u"<b>bold</b><img src=\"http://127.0.0.1:9/x.png\">"_s;
    // The page carries the markup escaped, so its translation is the markup itself as text; had
    // the box taken it as rich text, the tags would be missing from toPlainText.
    start(Serving(stand_in::ClassicPage(markup.toHtmlEscaped())));
    box(u"txtTop"_s)->setPlainText(u"x"_s);
    Click(mWindow.get(), u"imgJa2Ch"_s);
    QCOMPARE(box(u"txtDown"_s)->toPlainText(), markup);
}

void TestWindowTranslation::whitespaceIsTranslatedLikeAnyText() {
    box(u"txtTop"_s)->setPlainText(u" \n"_s);
    Click(mWindow.get(), u"imgJa2Ch"_s);
    QCOMPARE(mServer->requestLines().size(), 1);
    // A space and a newline go out as %20%0A: text that is only whitespace is not treated as
    // empty.
    QVERIFY(mServer->requestLines().constFirst().contains("before=%20%0A&"));
}

void TestWindowTranslation::emptyInputWarnsAndFlashes() {
    // Records each change of the input's Base colour with the time it happened.
    PaletteChangeRecorder ground(box(u"txtTop"_s));
    Click(mWindow.get(), u"imgJa2Ch"_s);
    QCOMPARE(box(u"rtbMsg"_s)->toPlainText(), u"错误:要翻译内容不能为空"_s);
    const QColor window = QApplication::palette().color(QPalette::Base);
    // Two flashes: pale cyan, back to the base colour, cyan, base again, at least 100 ms apart,
    // and no request is made.
    QCOMPARE(ground.changes.size(), 4);
    const QList<QColor> expected = {kFlash, window, kFlash, window};
    for (qsizetype i = 0; i < 4; ++i) {
        QCOMPARE(ground.changes[i].second, expected[i]);
        if (i > 0) {
            QVERIFY(ground.changes[i].first - ground.changes[i - 1].first >= 100);
        }
    }
    QVERIFY(mServer->requestLines().isEmpty());
    QCOMPARE(mWindow->translateCommand().pageHtml(), QString());
    QVERIFY(!mWindow->translateCommand().isRunning());
}

void TestWindowTranslation::secondClickDuringTheFlashIsIgnored() {
    PaletteChangeRecorder ground(box(u"txtTop"_s));
    bool hoveredMeanwhile = false;
    // At 150 ms, inside the flash, a second click and a hover over the other button.
    QTimer::singleShot(150, mWindow.get(), [this, &hoveredMeanwhile] {
        Click(mWindow.get(), u"imgJa2Ch"_s);
        QTest::mouseMove(Control(mWindow.get(), u"imgCh2Ja"_s));
        hoveredMeanwhile = mWindow->hovering();
    });
    QElapsedTimer clock;
    clock.start();
    Click(mWindow.get(), u"imgJa2Ch"_s);
    // Four changes 100 ms apart take at least 300 ms; a flash started again by the second click
    // would add four more changes and push past 750 ms.
    QVERIFY(clock.elapsed() < 750);
    QCOMPARE(ground.changes.size(), 4);
    // The hover is still tracked while the flash runs.
    QVERIFY(hoveredMeanwhile);
}

void TestWindowTranslation::secondClickDuringTheMessagePassTakesItsPlace() {
    QTextEdit *status = box(u"rtbMsg"_s);
    QWidget *other = Control(mWindow.get(), u"imgJa2Ch"_s);
    bool posted = false;
    // The first time the status line shows the translating text, a press and release are posted to
    // imgJa2Ch; std::exchange keeps it to a single post.
    connect(status, &QTextEdit::textChanged, this, [status, other, &posted] {
        if (status->toPlainText() == u"翻译中 ..."_s && !std::exchange(posted, true)) {
            const QPointF at(5, 5);
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QCoreApplication::postEvent(
                    other, new QMouseEvent(
                               type, at, other->mapToGlobal(at), Qt::LeftButton,
                               type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                               Qt::NoModifier));
            }
        }
    });
    box(u"txtTop"_s)->setPlainText(u"x"_s);
    // The press is 中 -> 日, but the posted click on 日 -> 中 takes its place before any request goes
    // out.
    Click(mWindow.get(), u"imgCh2Ja"_s);
    QVERIFY(posted);
    // Delivers whatever is still posted, so the count below also covers a late second request.
    QCoreApplication::processEvents();
    QCOMPARE(mServer->requestLines().size(), 1);
    // Exactly one request, for the posted button's direction JACH.
    QVERIFY(mServer->requestLines().constFirst().contains("wb_lp=JACH"));
    QCOMPARE(box(u"txtDown"_s)->toPlainText(), u"译文"_s);
}

// Esc ends the translation in progress; nothing of it lands.
void TestWindowTranslation::escapeCancelsTheTranslationInProgress() {
    // A service that holds back its answer, so the press is still running when Esc comes.
    const stand_in::HeldService held;
    mWindow = std::make_unique<frmMain>(ServiceChain{stand_in::Classic(held.server().root())});
    QVERIFY(ShowActive(mWindow.get()));
    box(u"txtTop"_s)->setPlainText(u"x"_s);
    box(u"txtDown"_s)->setPlainText(u"earlier"_s);
    // Esc arrives 100 ms into the press, while Click is still waiting for it.
    QTimer::singleShot(100, this, [this] { QTest::keyClick(mWindow.get(), Qt::Key_Escape); });
    QElapsedTimer clock;
    clock.start();
    Click(mWindow.get(), u"imgJa2Ch"_s);
    // Well before the service's five seconds.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(u"%1 ms"_s.arg(clock.elapsed())));
    // Cancelled: the status line says so, and neither box is changed.
    QCOMPARE(box(u"rtbMsg"_s)->toPlainText(), u"已取消"_s);
    QCOMPARE(box(u"txtTop"_s)->toPlainText(), u"x"_s);
    QCOMPARE(box(u"txtDown"_s)->toPlainText(), u"earlier"_s);
    QVERIFY(!mWindow->translateCommand().isRunning());
}

void TestWindowTranslation::translationLeftStandingIsMarkedStaleUntilTheNextLands_data() {
    QTest::addColumn<QString>("ending");
    QTest::newRow("Esc") << u"Esc"_s;
    QTest::newRow("an edit during the translation") << u"edit"_s;
    QTest::newRow("a failure") << u"failure"_s;
}

// A press that ends without a translation leaves the previous one under the new text: it stays,
// greyed and described as old, and the next translation that lands is shown as the input's.
void TestWindowTranslation::translationLeftStandingIsMarkedStaleUntilTheNextLands() {
    QFETCH(QString, ending);
    // asked++ == 0 gives a page with no translation to the first request only; later requests get
    // the translation 试验.
    std::atomic<int> asked = 0;
    LoopbackServer failingFirst([&asked](LoopbackServer::Exchange &exchange) {
        exchange.send(LoopbackServer::response(
            200, asked++ == 0 ? "<html>busy</html>" : stand_in::ClassicPage(u"试验"_s)));
    });
    stand_in::HeldService held;
    // The failure case uses the server that answers without a translation first; Esc and an edit
    // use the held service.
    const LoopbackServer &server = ending == u"failure"_s ? failingFirst : held.server();
    mWindow = std::make_unique<frmMain>(ServiceChain{stand_in::Classic(server.root())});
    QVERIFY(ShowActive(mWindow.get()));
    QTextEdit *input = box(u"txtTop"_s);
    QTextEdit *output = box(u"txtDown"_s);
    input->setPlainText(u"x"_s);
    output->setPlainText(u"earlier"_s);
    // The accessible description and the darkest ink are taken before the press, as the fresh
    // baseline.
    const QString description = AccessibleDescription(output);
    const int freshInk = DarkestInk(output);
    if (ending == u"Esc"_s) {
        QTimer::singleShot(100, this, [this] { QTest::keyClick(mWindow.get(), Qt::Key_Escape); });
    } else if (ending == u"edit"_s) {
        // Typing y into the input 100 ms into the press is the edit that ends it.
        QTimer::singleShot(100, this, [input] { input->textCursor().insertText(u"y"_s); });
    }
    Click(mWindow.get(), u"imgJa2Ch"_s);
    QCOMPARE(output->toPlainText(), u"earlier"_s);
    QCOMPARE(AccessibleDescription(output), u"旧译文"_s);
    QCOMPARE(QAccessible::queryAccessibleInterface(output)->text(QAccessible::Name), u"译文"_s);
    const int staleInk = DarkestInk(output);
    // Stale text must be drawn lighter by more than 64 grey levels: with fresh black ink at 0, the
    // stale darkest pixel has to be above 64.
    QVERIFY2(staleInk > freshInk + 64, qPrintable(u"%1 against %2"_s.arg(staleInk).arg(freshInk)));

    // Lets the held service answer, so the next press lands a translation.
    held.release();
    Click(mWindow.get(), u"imgJa2Ch"_s);
    QCOMPARE(output->toPlainText(), u"试验"_s);
    QCOMPARE(AccessibleDescription(output), description);
    // Once a translation lands, the ink is darker again by more than 64 and the description is
    // back to the baseline.
    QVERIFY2(DarkestInk(output) + 64 < staleInk,
             qPrintable(u"%1 against %2"_s.arg(DarkestInk(output)).arg(staleInk)));
}

// A press of 中 -> 日 that gives no translation leaves the Chinese one of 日 -> 中 in the lower
// box, which is read aloud as Chinese: without the Japanese voice's data, reading it as Japanese
// would say that voice is missing.
void TestWindowTranslation::translationLeftStandingIsReadAloudInItsOwnLanguage() {
    std::atomic<int> asked = 0;
    const QTemporaryDir noVoiceData;
    CommandSettings settings;
    // Voice data is looked for in an empty folder, so no voice can be loaded from there.
    settings.environment.insert(u"QUORVANE_VOICE_DATA_ROOT"_s, noVoiceData.path());
    start(
        [&asked](LoopbackServer::Exchange &exchange) {
            exchange.send(LoopbackServer::response(
                200, asked++ == 0 ? stand_in::ClassicPage(u"我喜欢猫。"_s) : "<html>busy</html>"));
        },
        u"classic"_s, {}, settings);
    box(u"txtTop"_s)->setPlainText(u"猫が好きです。"_s);
    Click(mWindow.get(), u"imgJa2Ch"_s);
    QCOMPARE(box(u"txtDown"_s)->toPlainText(), u"我喜欢猫。"_s);
    box(u"txtTop"_s)->setPlainText(u"猫。"_s);
    // 中 -> 日 gives no translation, so the Chinese text of the first press stays in the output.
    Click(mWindow.get(), u"imgCh2Ja"_s);
    const auto *status = Control<StatusLine>(mWindow.get(), u"rtbMsg"_s);
    const QString failed = status->line();
    QCOMPARE(failed, NoTranslationMessage());

    // QTRY waits until reading aloud changes the status line; the new line must not name Japanese
    // (日语).
    Click(mWindow.get(), u"imgReadOutput"_s);
    QTRY_VERIFY(status->line() != failed);
    QVERIFY2(!status->line().contains(u"日语"_s), qPrintable(status->line()));
}

void TestWindowTranslation::controlReturnTranslatesInTheTextsDirection_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("code");
    // Kana in any form chooses JACH; hanzi only and Latin choose CHJA; kanji only choose JACH when
    // one of them has a form only Japanese uses (東京駅), and CHJA otherwise (東京).
    QTest::newRow("hiragana") << u"本をよむ"_s << QByteArray("JACH");
    QTest::newRow("katakana") << u"テスト"_s << QByteArray("JACH");
    QTest::newRow("halfwidth katakana") << u"ﾃｽﾄ"_s << QByteArray("JACH");
    QTest::newRow("hanzi only") << u"读书"_s << QByteArray("CHJA");
    QTest::newRow("kanji only, a Japanese-only form among them")
        << u"東京駅"_s << QByteArray("JACH");
    QTest::newRow("kanji only, traditional forms") << u"東京"_s << QByteArray("CHJA");
    QTest::newRow("latin") << u"book"_s << QByteArray("CHJA");
}

void TestWindowTranslation::controlReturnTranslatesInTheTextsDirection() {
    QFETCH(QString, text);
    QFETCH(QByteArray, code);
    QTextEdit *input = box(u"txtTop"_s);
    input->setPlainText(text);
    input->setFocus();
    // Ctrl+Return translates without adding a line break to the input, as the next comparison
    // checks.
    QTest::keyClick(input, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(input->toPlainText(), text);
    QCOMPARE(mServer->requestLines().size(), 1);
    QVERIFY(mServer->requestLines().constFirst().contains("wb_lp=" + code));
    QCOMPARE(box(u"txtDown"_s)->toPlainText(), u"译文"_s);
}

// The offscreen platform, like Windows and macOS, has no primary selection.
void TestWindowTranslation::selectionWithoutAPrimarySelectionIsTheClipboard() {
    QVERIFY(!QGuiApplication::clipboard()->supportsSelection());
    QGuiApplication::clipboard()->setText(u"ねこ"_s);
    box(u"txtTop"_s)->setPlainText(u"earlier"_s);
    mWindow->showMinimized();
    // Takes the clipboard text, brings the minimized window back, puts the text into the input and
    // translates it as Japanese (JACH).
    mWindow->requests().Fulfil(WindowRequest::TranslateSelection);
    QVERIFY(!mWindow->isMinimized());
    QCOMPARE(box(u"txtTop"_s)->toPlainText(), u"ねこ"_s);
    QCOMPARE(mServer->requestLines(),
             QList<QByteArray>{"GET /world/jiantizi/?before=%E3%81%AD%E3%81%93&wb_lp=JACH&big5=no "
                               "HTTP/1.1"});
    QCOMPARE(box(u"txtDown"_s)->toPlainText(), u"译文"_s);

    // Nothing selected: the window stays as it was, and says why.
    const auto *service = box(u"rtbMsg"_s)->findChild<QLabel *>(u"lblService"_s);
    const QString answered = service->text();
    QVERIFY(!answered.isEmpty());
    QGuiApplication::clipboard()->clear();
    // With the clipboard empty: a status message, no change to either box or to the label, and no
    // new request.
    mWindow->requests().Fulfil(WindowRequest::TranslateSelection);
    QCOMPARE(box(u"rtbMsg"_s)->toPlainText(), u"没有选中的文字"_s);
    QCOMPARE(box(u"txtTop"_s)->toPlainText(), u"ねこ"_s);
    QCOMPARE(box(u"txtDown"_s)->toPlainText(), u"译文"_s);
    QCOMPARE(service->text(), answered);
    QCOMPARE(mServer->requestLines().size(), 1);
}

// A text handed over during a translation takes its place: only the new text is translated.
void TestWindowTranslation::givenTextDuringATranslationTakesItsPlace() {
    bool handed = false;
    // The first time the status line shows the translating text, the second text is handed over;
    // std::exchange makes sure it is handed only once.
    connect(box(u"rtbMsg"_s), &QTextEdit::textChanged, this, [this, &handed] {
        if (box(u"rtbMsg"_s)->toPlainText() == u"翻译中 ..."_s && !std::exchange(handed, true)) {
            mWindow->requests().TranslateGivenText(u"second"_s);
        }
    });
    mWindow->requests().TranslateGivenText(u"first"_s);
    QCOMPARE(box(u"txtTop"_s)->toPlainText(), u"second"_s);
    QCOMPARE(mServer->requestLines().size(), 1);
    // The only request is for second, every byte percent-encoded, in the CHJA direction chosen for
    // Latin text.
    QVERIFY(mServer->requestLines().constFirst().contains("before=%73%65%63%6F%6E%64&wb_lp=CHJA"));
    QCOMPARE(box(u"txtDown"_s)->toPlainText(), u"译文"_s);
}

void TestWindowTranslation::boxesDrawTheGlyphFormsOfTheirLanguage_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("press");  // a button, "Ctrl+Return", or "" for none
    QTest::addColumn<QString>("typedAfter");
    QTest::addColumn<bool>("pastedOverAll");  // typedAfter pasted over the whole text
    QTest::addColumn<bool>("inputJapanese");
    // Whether each box must draw with Japanese faces, and the other faces otherwise.
    QTest::addColumn<bool>("outputJapanese");
    // 直 and 骨 differ between the Japanese and the Chinese forms.
    const QString kana = u"直すの骨"_s;
    const QString hanzi = u"直骨"_s;
    // 駅 is written so in Japanese alone.
    const QString kanji = u"直骨駅"_s;
    QTest::newRow("typed with kana") << kana << QString() << QString() << false << true << false;
    QTest::newRow("typed without kana")
        << hanzi << QString() << QString() << false << false << false;
    QTest::newRow("typed as kanji only, one of Japanese form")
        << kanji << QString() << QString() << false << true << false;
    QTest::newRow("kana typed into Chinese")
        << hanzi << QString() << u"の"_s << false << true << false;
    QTest::newRow("日 -> 中 on hanzi")
        << hanzi << u"imgJa2Ch"_s << QString() << false << true << false;
    QTest::newRow("中 -> 日 on kana")
        << kana << u"imgCh2Ja"_s << QString() << false << false << true;
    QTest::newRow("Ctrl+Return on kana")
        << kana << u"Ctrl+Return"_s << QString() << false << true << false;
    QTest::newRow("Ctrl+Return on hanzi")
        << hanzi << u"Ctrl+Return"_s << QString() << false << false << true;
    QTest::newRow("kana typed after 中 -> 日")
        << hanzi << u"imgCh2Ja"_s << u"の"_s << false << false << true;
    // Text pasted over all of the input is judged on its own, so it is drawn as Japanese although
    // the press was 中 -> 日.
    QTest::newRow("kana pasted over all after 中 -> 日")
        << hanzi << u"imgCh2Ja"_s << kana << true << true << true;
    QTest::newRow("kanji of Japanese form pasted over all after 中 -> 日")
        << hanzi << u"imgCh2Ja"_s << kanji << true << true << true;
}

void TestWindowTranslation::boxesDrawTheGlyphFormsOfTheirLanguage() {
    QFETCH(QString, text);
    QFETCH(QString, press);
    QFETCH(QString, typedAfter);
    QFETCH(bool, pastedOverAll);
    QFETCH(bool, inputJapanese);
    QFETCH(bool, outputJapanese);
    using namespace glyph_forms;
    // Without Windows' Japanese and Chinese faces there is nothing to tell the forms apart by.
    if (WindowsFacesMissing()) {
        QSKIP("Windows' faces for Japanese and Chinese are not installed");
    }
    // The two face sets are passed in opposite order, so the box must draw with one set and none
    // of the other.
    const auto faces = [](bool japanese) { return japanese ? kJapaneseFaces : kChineseFaces; };
    start(Serving(stand_in::ClassicPage(u"直骨"_s)));
    QTextEdit *input = box(u"txtTop"_s);
    QTextEdit *output = box(u"txtDown"_s);
    input->setPlainText(text);
    if (press == u"Ctrl+Return") {
        input->setFocus();
        QTest::keyClick(input, Qt::Key_Return, Qt::ControlModifier);
    } else if (!press.isEmpty()) {
        Click(mWindow.get(), press);
    }
    // Paste with Ctrl+V over the whole selected text, or a plain insert at the cursor; an empty
    // typedAfter inserts nothing.
    if (pastedOverAll) {
        QGuiApplication::clipboard()->setText(typedAfter);
        input->selectAll();
        QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(input->toPlainText(), typedAfter);
    } else {
        input->textCursor().insertText(typedAfter);
    }
    // An empty result is the pass: the box drew only with the expected faces.
    QCOMPARE(DrawnOnlyLike(input, faces(inputJapanese), faces(!inputJapanese)), QString());
    if (!press.isEmpty()) {
        QCOMPARE(output->toPlainText(), u"直骨"_s);
        QCOMPARE(DrawnOnlyLike(output, faces(outputJapanese), faces(!outputJapanese)), QString());
    }
    // Both boxes stay at 12 pixels, whatever faces are chosen.
    QCOMPARE(input->font().pixelSize(), 12);
    QCOMPARE(output->font().pixelSize(), 12);
}

// A translation of the window is kept; Ctrl+H shows it in the history window, and a double click
// on it puts its source and its translation back into the boxes.
void TestWindowTranslation::translationIsKeptAndComesBackFromTheHistory() {
    const QTemporaryDir dataHome;
    const QByteArray before = qgetenv(user_homes::kDataHome);
    // The data home is switched only while the window is built and set back before the press, yet
    // the entry lands there: the window opens its history when it is made.
    qputenv(user_homes::kDataHome, dataHome.path().toUtf8());
    start(Serving(stand_in::ClassicPage(u"我喜欢猫"_s)));
    qputenv(user_homes::kDataHome, before);
    QVERIFY(ShowActive(mWindow.get()));
    box(u"txtTop"_s)->setPlainText(u"猫が好き"_s);
    Click(mWindow.get(), u"imgJa2Ch"_s);
    QCOMPARE(box(u"txtDown"_s)->toPlainText(), u"我喜欢猫"_s);
    // The boxes are changed after the translation, so the double click must restore them from the
    // kept entry.
    box(u"txtTop"_s)->setPlainText(u"别的"_s);
    box(u"txtDown"_s)->clear();

    QTest::keyClick(box(u"txtTop"_s), Qt::Key_H, Qt::ControlModifier);
    auto *history = mWindow->findChild<HistoryWindow *>();
    QVERIFY(history);
    QVERIFY(history->isVisible());
    auto *entries = Control<QTreeWidget>(history, u"lstEntries"_s);
    QTRY_COMPARE(entries->topLevelItemCount(), 1);
    // Column 2 holds the display name of the classic service.
    QCOMPARE(entries->topLevelItem(0)->text(2), u"Excite"_s);
    const QPoint at = entries->visualItemRect(entries->topLevelItem(0)).center();
    // A click to select the row, then the double click that brings the entry back.
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(entries->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(box(u"txtTop"_s)->toPlainText(), u"猫が好き"_s);
    QCOMPARE(box(u"txtDown"_s)->toPlainText(), u"我喜欢猫"_s);
}

void TestWindowTranslation::comparisonAndHistoryLeaveTheInputsSelection_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("对比") << u"imgCompare"_s;
    QTest::newRow("历史") << u"imgHistory"_s;
}

// The window that the button brings up takes the focus; when the main window is active again,
// the input holds the selection it had.
void TestWindowTranslation::comparisonAndHistoryLeaveTheInputsSelection() {
    QFETCH(QString, button);
    QVERIFY(ShowActive(mWindow.get()));
    QTextEdit *input = box(u"txtTop"_s);
    input->setPlainText(u"one two three"_s);
    QTextCursor word = input->textCursor();
    // Selects "two", characters 4 to 7 of one two three.
    word.setPosition(4);
    word.setPosition(7, QTextCursor::KeepAnchor);
    input->setTextCursor(word);
    QCOMPARE(QApplication::focusWidget(), input);

    Click(mWindow.get(), button);
    // Waits for the window brought up by the button to become the active one; it is then closed
    // and the main window activated again.
    QTRY_VERIFY(QApplication::activeWindow() && QApplication::activeWindow() != mWindow.get());
    QApplication::activeWindow()->close();
    mWindow->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), mWindow.get());
    QCOMPARE(QApplication::focusWidget(), input);
    // The selection of "two" survived the change of windows.
    QCOMPARE(input->textCursor().selectionStart(), 4);
    QCOMPARE(input->textCursor().selectionEnd(), 7);
}

// A damaged history file is moved aside and a new one started when the first translation is
// kept; the status line says so, and translations go on.
void TestWindowTranslation::damagedHistoryIsSaidInTheStatusLine() {
    const QTemporaryDir dataHome;
    // A 4096-byte file of 'x' where the history file lives cannot be read as a history.
    QVERIFY(QDir().mkpath(dataHome.filePath(user_homes::kOwnFolder)));
    QFile damaged(QDir(dataHome.filePath(user_homes::kOwnFolder)).filePath(u"history.db"_s));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(4096, 'x'));
    damaged.close();
    const QByteArray before = qgetenv(user_homes::kDataHome);
    qputenv(user_homes::kDataHome, dataHome.path().toUtf8());
    start(Serving(stand_in::ClassicPage(u"译文"_s)));
    qputenv(user_homes::kDataHome, before);
    box(u"txtTop"_s)->setPlainText(u"猫"_s);
    Click(mWindow.get(), u"imgJa2Ch"_s);
    QCOMPARE(box(u"txtDown"_s)->toPlainText(), u"译文"_s);
    // The moved-aside note comes only once the translation is kept, so QTRY waits for it after the
    // output is shown.
    QTRY_VERIFY2(box(u"rtbMsg"_s)->toPlainText().contains(u"已移至"_s),
                 qPrintable(box(u"rtbMsg"_s)->toPlainText()));
    // The damaged file was renamed with the damaged- suffix, not deleted.
    QVERIFY(!QDir(dataHome.filePath(user_homes::kOwnFolder))
                 .entryList({u"history.db.damaged-*"_s}, QDir::Files)
                 .isEmpty());
}

QTEST_MAIN(TestWindowTranslation)
#include "tst_windowtranslation.moc"
