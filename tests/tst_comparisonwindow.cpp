/*
 * Drives the main window's compare action against local HTTP servers and checks the comparison
 * window it opens: one card per service of the chain, each filled, timed or marked failed as that
 * service's own answer arrives. Each slot builds a main window with a chain through start, fills
 * the upper box and clicks compare through compare, then finds cards and their labels by object
 * name. Servers that hold their answer let a test look at a card mid-request or after its window
 * has gone, and the last two slots check which rows the history database keeps.
 */
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include "support/GlyphForms.h"
#include "support/LoopbackServer.h"
#include "support/ServiceStandIns.h"
#include "support/UserHomes.h"
#include "support/WindowDriver.h"
#include "translation/Comparison.h"
#include "translation/Messages.h"
#include "ui/ComparisonWindow.h"
#include "ui/WindowServices.h"
#include "ui/frmMain.h"

using namespace quorvane;
using namespace Qt::StringLiterals;
using namespace window_driver;

namespace {

LoopbackServer::Script Serving(int status, const QByteArray &body) {
    return LoopbackServer::sending(LoopbackServer::response(status, body));
}

// The classic service's text of a request: its "before" field.
QString ClassicText(const QByteArray &request) {
    // With no '?' in the target, indexOf gives -1 and mid(0) keeps the whole target, so the field
    // is then looked for in all of it.
    const QByteArray target = stand_in::Target(request);
    return stand_in::FieldValue(target.mid(target.indexOf('?') + 1), "before");
}

// A card's state line before its service answers; tests compare against it to tell an untouched
// card from a finished or failed one.
const QString kWaiting = u"等待中 ..."_s;
const QColor kFlash(192, 255, 255);

}  // namespace

// cleanup destroys the main window after each slot, and the comparison window with it as its
// child, so no card or running job carries into the next slot.
class TestComparisonWindow : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void cardsFillAsTheirAnswersCome();
    void streamedTextFillsItsCardAsItArrives();
    void longTranslationShowsWholeWhileTheWindowHasRoom();
    void everyFailureIsToldOnItsCard();
    void useShowsTheTranslationInTheLowerBox_data();
    void useShowsTheTranslationInTheLowerBox();
    void closingCancelsWhatStillRuns();
    void secondCompareRestartsWithTheNewText();
    void emptyInputFlashesAndOpensNothing();
    void controlShiftReturnCompares();
    void eachServiceThatAnsweredIsKept();
    void windowsOwnTranslationIsKeptOnce();

private:
    void start(const ServiceChain &chain);
    void compare(const QString &text);
    ComparisonWindow *comparison() const { return mWindow->findChild<ComparisonWindow *>(); }
    QWidget *card(int index) const { return Control(comparison(), u"card%1"_s.arg(index)); }
    QString state(int index) const { return Control<QLabel>(card(index), u"lblState"_s)->text(); }
    QString cause(int index) const { return Control<QLabel>(card(index), u"lblCause"_s)->text(); }
    QTextEdit *cardText(int index) const {
        return Control<QTextEdit>(card(index), u"txtTranslation"_s);
    }
    QTextEdit *box(const QString &name) const { return Control<QTextEdit>(mWindow.get(), name); }

    std::unique_ptr<frmMain> mWindow;
};

// The window must be shown and active before keys or clicks are sent to it.
void TestComparisonWindow::start(const ServiceChain &chain) {
    mWindow = std::make_unique<frmMain>(chain);
    QVERIFY(ShowActive(mWindow.get()));
}

void TestComparisonWindow::compare(const QString &text) {
    box(u"txtTop"_s)->setPlainText(text);
    Click(mWindow.get(), u"imgCompare"_s);
}

void TestComparisonWindow::cleanup() {
    mWindow.reset();
}

// A held service holds only its own card; each card is a group named by its service, in the
// chain's order, and the text goes in the direction that its kana choose.
void TestComparisonWindow::cardsFillAsTheirAnswersCome() {
    // Card 0 goes to a server that keeps its answer until release, card 1 to one that answers at
    // once, so card 1 must fill while card 0 still waits.
    stand_in::HeldService held;
    LoopbackServer quick(Serving(200, R"({"translatedText":"快"})"));
    start({stand_in::Classic(held.server().root()),
           stand_in::Choice(u"libretranslate"_s, quick.root())});
    compare(u"猫が好き"_s);
    QTRY_COMPARE(cardText(1)->toPlainText(), u"快"_s);
    QVERIFY2(state(1).startsWith(u"总计耗时: "_s) && state(1).endsWith(u"秒"_s),
             qPrintable(state(1)));
    QCOMPARE(state(0), kWaiting);
    // The body's source field must be ja: the kana in the text chose Japanese to Chinese.
    QCOMPARE(stand_in::FieldValue(stand_in::Body(quick.requests().value(0)), "source"), u"ja"_s);
    const QStringList names{u"Excite"_s, u"LibreTranslate"_s};
    for (int index = 0; index < 2; ++index) {
        QAccessibleInterface *group = QAccessible::queryAccessibleInterface(card(index));
        QCOMPARE(group->role(), QAccessible::Grouping);
        QCOMPARE(group->text(QAccessible::Name), names[index]);
    }
    QAccessibleInterface *text = QAccessible::queryAccessibleInterface(cardText(1));
    QCOMPARE(text->textInterface()->text(0, text->textInterface()->characterCount()), u"快"_s);

    // Once released, card 0 fills and gets its timing; the lower box of the main window stays
    // empty, since comparing writes nothing there.
    held.release();
    QTRY_COMPARE(cardText(0)->toPlainText(), u"试验"_s);
    QVERIFY(state(0).startsWith(u"总计耗时: "_s));
    QVERIFY(comparison()->isVisible());
    QCOMPARE(box(u"txtDown"_s)->toPlainText(), QString());
}

void TestComparisonWindow::streamedTextFillsItsCardAsItArrives() {
    // The stream sends its first token and then waits on resume, so the card is seen mid-answer:
    // partial text, the translating state, and Use disabled until the answer ends.
    stand_in::ChatStream stream{.tokens = {u"你"_s, u"好"_s}, .hold = 1};
    LoopbackServer model(stream.script());
    start({stand_in::Choice(u"llm"_s, model.root())});
    compare(u"こんにちは"_s);
    QTRY_COMPARE(cardText(0)->toPlainText(), u"你"_s);
    QCOMPARE(state(0), u"翻译中 ..."_s);
    QVERIFY(!Control(card(0), u"btnUse"_s)->isEnabled());
    stream.resume.release();
    // The whole text may show, as it arrives, a moment before the service's answer ends.
    QTRY_VERIFY(state(0).startsWith(u"总计耗时: "_s));
    QCOMPARE(cardText(0)->toPlainText(), u"你好"_s);
    QVERIFY(Control(card(0), u"btnUse"_s)->isEnabled());
}

// A translation of many lines takes the height it needs: no scroll bar of its card hides a line
// while the window has room, and the window has no scroll bar either.
void TestComparisonWindow::longTranslationShowsWholeWhileTheWindowHasRoom() {
    // Sixteen characters repeated 14 times give 224, meant to wrap; the first check below confirms
    // more than three lines, so the test says something.
    const QString translation = u"今天天气很好，我们去公园散步吧。"_s.repeated(14);
    LoopbackServer libre(Serving(200, R"({"translatedText":")" + translation.toUtf8() + R"("})"));
    LoopbackServer classic(Serving(200, stand_in::ClassicPage(u"短"_s)));
    start({stand_in::Choice(u"libretranslate"_s, libre.root()), stand_in::Classic(classic.root())});
    compare(u"猫が好き"_s);
    QTRY_COMPARE(cardText(0)->toPlainText(), translation);
    QTRY_COMPARE(cardText(1)->toPlainText(), u"短"_s);
    // Lets the layout settle after both texts have landed, before heights are measured.
    QTest::qWait(50);
    QTextEdit *text = cardText(0);
    QVERIFY2(text->document()->size().height() > 3 * text->fontMetrics().height(),
             "the translation is not of many lines");
    // The whole document must fit the card's viewport, so no inner scroll bar hides a line.
    QVERIFY2(text->document()->size().height() <= text->viewport()->height(),
             qPrintable(u"%1 pixels of text in %2"_s.arg(text->document()->size().height())
                            .arg(text->viewport()->height())));
    const auto *scroll = comparison()->findChild<QScrollArea *>();
    QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
}

// Each card says in the window's words why its service gave nothing, with the cause; no box
// comes up and the program goes on, a runtime error of a job included.
void TestComparisonWindow::everyFailureIsToldOnItsCard() {
    // Five cards, one per way of failing: an address the test names unreachable, a service without
    // a key, a server answering 429, a page with no translation in it, and a root that cannot be a
    // URL, with a space in its host and a port above 65535.
    LoopbackServer refusing(Serving(429, R"({"error":"Slow down"})"));
    LoopbackServer empty(Serving(200, "<html></html>"));
    const ServiceChoice unreachable = stand_in::Classic(u"http://127.0.0.1:9"_s);
    const ServiceChoice keyless = stand_in::Choice(u"deepl"_s, empty.root());
    // The same service as the first card, so only its broken root differs; its job is expected to
    // end in the runtime error text.
    const ServiceChoice invalid{unreachable.service, u"http://exa mple.com:99999"_s};
    start({unreachable, keyless, stand_in::Choice(u"libretranslate"_s, refusing.root()),
           stand_in::Classic(empty.root()), invalid});
    compare(u"猫"_s);
    for (int index = 0; index < 5; ++index) {
        QTRY_VERIFY(state(index) != kWaiting);
        QVERIFY(!Control(card(index), u"btnUse"_s)->isVisible());
    }
    QCOMPARE(state(0), FailureMessage(u"http://127.0.0.1:9"_s));
    QVERIFY(!cause(0).isEmpty());
    QCOMPARE(state(1), NoKeyMessage({keyless}, MessageReader::Window));
    // A 429 is told as a temporary refusal that points to the services button; only that opening
    // and the pointer are checked.
    QVERIFY2(state(2).startsWith(u"翻译服务暂时拒绝了请求"_s), qPrintable(state(2)));
    QVERIFY2(state(2).contains(u"点“服务”"_s), qPrintable(state(2)));
    QCOMPARE(state(3), NoTranslationMessage());
    QVERIFY2(state(4).startsWith(u"运行时错误 '"_s), qPrintable(state(4)));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(mWindow->isVisible());
}

void TestComparisonWindow::useShowsTheTranslationInTheLowerBox_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("intoJapanese");
    // 直 and 骨 differ between the Japanese and the Chinese forms.
    QTest::newRow("kana: into Chinese") << u"直すの骨"_s << false;
    QTest::newRow("hanzi: into Japanese") << u"直骨"_s << true;
}

void TestComparisonWindow::useShowsTheTranslationInTheLowerBox() {
    QFETCH(QString, text);
    QFETCH(bool, intoJapanese);
    using namespace glyph_forms;
    // Both rows get the same two characters back, so only the direction decides which faces they
    // must be drawn in.
    const QStringList &target = intoJapanese ? kJapaneseFaces : kChineseFaces;
    const QStringList &other = intoJapanese ? kChineseFaces : kJapaneseFaces;
    LoopbackServer server(Serving(200, stand_in::ClassicPage(u"直骨"_s)));
    start({stand_in::Classic(server.root())});
    compare(text);
    QTRY_COMPARE(cardText(0)->toPlainText(), u"直骨"_s);
    QCOMPARE(box(u"txtDown"_s)->toPlainText(), QString());

    // Copy puts the card's text on the clipboard; Use puts it in the lower box and sets the ready
    // status, with no second request.
    Click(card(0), u"btnCopy"_s);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"直骨"_s);
    Click(card(0), u"btnUse"_s);
    QTextEdit *output = box(u"txtDown"_s);
    QCOMPARE(output->toPlainText(), u"直骨"_s);
    QCOMPARE(box(u"rtbMsg"_s)->toPlainText(), u"状态:就绪"_s);
    QCOMPARE(server.requests().size(), 1);
    // The drawing checks need the Windows fonts of both languages.
    if (WindowsFacesMissing()) {
        QSKIP("Windows' faces for Japanese and Chinese are not installed");
    }
    // An empty result means the card and the lower box were drawn in the target language's faces
    // and not the other's.
    QCOMPARE(DrawnOnlyLike(cardText(0), target, other), QString());
    QCOMPARE(DrawnOnlyLike(output, target, other), QString());
}

// The held service's job ends with the window: released afterwards, its answer lands nowhere.
void TestComparisonWindow::closingCancelsWhatStillRuns() {
    stand_in::HeldService held;
    start({stand_in::Classic(held.server().root())});
    compare(u"猫"_s);
    QTRY_COMPARE(held.server().requests().size(), 1);
    QVERIFY(comparison()->findChild<Comparison *>());
    QVERIFY(comparison()->close());
    QCOMPARE(comparison()->findChild<Comparison *>(), nullptr);
    QVERIFY(mWindow->isVisible());
    held.release();
    // The released answer gets 300 ms to land; the card must still be waiting and the lower box
    // empty.
    QTest::qWait(300);
    QCOMPARE(state(0), kWaiting);
    QCOMPARE(cardText(0)->toPlainText(), QString());
    QCOMPARE(box(u"txtDown"_s)->toPlainText(), QString());
}

// The first text's answer, held until the second text's has landed, never takes its card. (A
// server answers one request at a time: the second goes to another, which echoes its text.)
void TestComparisonWindow::secondCompareRestartsWithTheNewText() {
    stand_in::HeldService held;
    LoopbackServer echo([](LoopbackServer::Exchange &exchange) {
        const QString text = ClassicText(exchange.request());
        exchange.send(LoopbackServer::response(200, stand_in::ClassicPage(u"译"_s + text)));
    });
    start({stand_in::Classic(held.server().root())});
    compare(u"一"_s);
    QTRY_COMPARE(held.server().requests().size(), 1);
    // Switches the session's chain to a server that echoes its text, so the second compare is not
    // answered by the held server, which still holds the first request.
    mWindow->services().UseForSession({stand_in::Classic(echo.root())}, ChainOrigin::Option);
    compare(u"二"_s);
    // The second compare replaced the first job instead of running beside it.
    QCOMPARE(comparison()->findChildren<Comparison *>().size(), 1);
    QTRY_COMPARE(cardText(0)->toPlainText(), u"译二"_s);
    held.release();
    QTest::qWait(300);
    QCOMPARE(cardText(0)->toPlainText(), u"译二"_s);
    // One group box: the cards were rebuilt for the new chain, not added to the old ones.
    QCOMPARE(comparison()->findChildren<QGroupBox *>().size(), 1);
    QVERIFY(Control<QLabel>(comparison(), u"lblSource"_s)->text().endsWith(u"二"_s));
}

void TestComparisonWindow::emptyInputFlashesAndOpensNothing() {
    LoopbackServer server(Serving(200, stand_in::ClassicPage(u"译文"_s)));
    start({stand_in::Classic(server.root())});
    PaletteChangeRecorder recorder(box(u"txtTop"_s));
    compare(QString());
    QCOMPARE(box(u"rtbMsg"_s)->toPlainText(), u"错误:要翻译内容不能为空"_s);
    QVERIFY(!recorder.changes.isEmpty());
    // Only the first palette change is checked against the flash colour; what follows it is not.
    QCOMPARE(recorder.changes.first().second, kFlash);
    QCOMPARE(comparison(), nullptr);
    QCOMPARE(server.requests().size(), 0);
}

// The shortcut compares and does not translate in the window as Ctrl+Return would.
void TestComparisonWindow::controlShiftReturnCompares() {
    LoopbackServer server(Serving(200, stand_in::ClassicPage(u"译文"_s)));
    start({stand_in::Classic(server.root())});
    QTextEdit *input = box(u"txtTop"_s);
    input->setPlainText(u"猫"_s);
    input->setFocus();
    QTest::keyClick(input, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    // The window must exist at once after the key press, without waiting.
    QVERIFY(comparison());
    QTRY_COMPARE(cardText(0)->toPlainText(), u"译文"_s);
    QCOMPARE(server.requests().size(), 1);
    // The text is unchanged, so the press added no line, and the lower box stays empty since the
    // main window translated nothing.
    QCOMPARE(input->toPlainText(), u"猫"_s);
    QCOMPARE(box(u"txtDown"_s)->toPlainText(), QString());
}

// A row for each service that translated, none for one that failed.
void TestComparisonWindow::eachServiceThatAnsweredIsKept() {
    // Declared first so that it outlives the rest; the window, declared last, is destroyed first,
    // before the history it writes to.
    const QTemporaryDir home;
    HistoryKeeper history(true, home.filePath(u"history.db"_s));
    LoopbackServer classic(Serving(200, stand_in::ClassicPage(u"经典"_s)));
    LoopbackServer libre(Serving(200, R"({"translatedText":"自由"})"));
    LoopbackServer refusing(Serving(429, R"({"error":"Slow down"})"));
    QWidget owner;
    ComparisonWindow window(&owner, &history);
    window.Compare(
        u"猫が好き"_s, TranslateDirection::Ja2Ch,
        {stand_in::Classic(classic.root()), stand_in::Choice(u"libretranslate"_s, libre.root()),
         stand_in::Choice(u"deepl"_s, refusing.root())});
    // Two rows for three services: the one answering 429 adds none.
    QTRY_COMPARE(history.store().Find({}).size(), 2);
    QMap<QString, QString> kept;
    // Rows found by a part of the source text must carry the direction given to Compare; a map by
    // service checks service and translation together.
    for (const HistoryEntry &entry : history.store().Find(u"猫が"_s)) {
        QCOMPARE(entry.direction, TranslateDirection::Ja2Ch);
        kept.insert(entry.service, entry.translation);
    }
    QCOMPARE(kept,
             (QMap<QString, QString>{{u"classic"_s, u"经典"_s}, {u"libretranslate"_s, u"自由"_s}}));
}

// The window's translation and the comparison's by the same service are one translation: one
// row. Another service's, and a translation of another text, are rows of their own.
void TestComparisonWindow::windowsOwnTranslationIsKeptOnce() {
    const QTemporaryDir dataHome;
    // The data home points at the temporary folder only while the window is built and is restored
    // right after; the rows below are read from that folder, so the window takes its history
    // location when built.
    const QByteArray before = qgetenv(user_homes::kDataHome);
    qputenv(user_homes::kDataHome, dataHome.path().toUtf8());
    LoopbackServer classic([](LoopbackServer::Exchange &exchange) {
        const QString text = ClassicText(exchange.request());
        exchange.send(LoopbackServer::response(200, stand_in::ClassicPage(u"译"_s + text)));
    });
    LoopbackServer libre(Serving(200, R"({"translatedText":"自由"})"));
    start({stand_in::Classic(classic.root()), stand_in::Choice(u"libretranslate"_s, libre.root())});
    qputenv(user_homes::kDataHome, before);
    box(u"txtTop"_s)->setPlainText(u"ねこ"_s);
    Click(mWindow.get(), u"imgJa2Ch"_s);
    QCOMPARE(box(u"txtDown"_s)->toPlainText(), u"译ねこ"_s);
    Click(mWindow.get(), u"imgCompare"_s);
    QTRY_VERIFY(state(0) != kWaiting && state(1) != kWaiting);
    compare(u"いぬ"_s);
    QTRY_VERIFY(state(0) != kWaiting && state(1) != kWaiting);
    // Three classic requests, ねこ from the window and from the comparison and いぬ from the
    // comparison, yet only one classic ねこ row is expected below.
    QCOMPARE(classic.requests().size(), 3);
    mWindow.reset();  // writes what it still holds

    History store(QDir(dataHome.filePath(user_homes::kOwnFolder)).filePath(u"history.db"_s));
    QStringList kept;
    for (const HistoryEntry &entry : store.Find({})) {
        kept.append(entry.service + u' ' + entry.source + u' ' + entry.translation);
    }
    kept.sort();
    QCOMPARE(kept, (QStringList{u"classic いぬ 译いぬ"_s, u"classic ねこ 译ねこ"_s,
                                u"libretranslate いぬ 自由"_s, u"libretranslate ねこ 自由"_s}));
}

QTEST_MAIN(TestComparisonWindow)
#include "tst_comparisonwindow.moc"
