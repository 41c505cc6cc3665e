/*
 * Tests WindowReading, which reads a text box aloud when its speaker control is pressed by click,
 * by Ctrl+Shift+S on the focused box, or by the accessibility press action. ReadingWindow puts two
 * boxes, a status line and a HeldSink in an 800 by 576 widget and hands them to WindowReading with
 * the input always Japanese and the output language chosen per test. The sink keeps the sentences
 * it is given in waiting rather than playing them, so tests count them, check their sample rate,
 * or play them all at once. readBox gives the box being read, nullptr when none, and the speaker's
 * picture shows its reading look only while its box is read.
 */
#include <QAccessible>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include "support/HeldSink.h"
#include "support/WindowDriver.h"
#include "ui/ImageControl.h"
#include "ui/SpeakerLooks.h"
#include "ui/StatusLine.h"
#include "ui/WindowAccessibility.h"
#include "ui/WindowReading.h"

using namespace quorvane;
using namespace Qt::StringLiterals;
using namespace window_driver;

// Registered so the optional language can be a QTest data column.
Q_DECLARE_METATYPE(std::optional<quorvane::TextLanguage>)

namespace {

// Two boxes and a status line as the window lays them out, read aloud into a held sink with the
// voices installed.
struct ReadingWindow {
    // The environment lets a test point QUORVANE_VOICE_DATA_ROOT at an empty folder; by default
    // the process's own is used.
    explicit ReadingWindow(
        std::optional<TextLanguage> outputLanguage = TextLanguage::Chinese,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment()) {
        window.resize(800, 576);
        input.setGeometry(8, 128, 785, 177);
        output.setGeometry(8, 312, 785, 257);
        // An empty optional for the output language stands for no translation yet, and the status
        // test expects nothing to be read then.
        reading = std::make_unique<WindowReading>(
            input, [] { return std::optional(TextLanguage::Japanese); }, output,
            [outputLanguage] { return outputLanguage; }, status, sink, window, environment);
    }

    QWidget window;
    QTextEdit input{&window};
    QTextEdit output{&window};
    StatusLine status{u"rtbMsg"_s, QRect(240, 104, 433, 17), Qt::white, &window};
    HeldSink sink;
    // Declared last, so it is made after, and destroyed before, the boxes, status line, sink and
    // window it is given.
    std::unique_ptr<WindowReading> reading;
};

// Compares pixels with the reading-state picture made at the control's own device pixel ratio, so
// the check holds on high-density screens as well.
bool ShowsReadingLook(ImageControl *speaker) {
    return speaker->pixmap().toImage() ==
           SpeakerPicture(true, speaker->devicePixelRatioF()).toImage();
}

}  // namespace

class TestWindowReading : public QObject {
    Q_OBJECT

private slots:
    // Installed before any window is made, so the speakers answer as push buttons to the
    // accessibility queries below.
    void initTestCase() { InstallWindowAccessibility(); }
    void speakerReadsItsBoxWithoutHoldingTheWindow();
    void pressAgainStops();
    void otherBoxTakesTheReadingsPlace();
    void readingEndsOnceAllIsHeard();
    void shortcutReadsTheBoxWithTheFocus_data();
    void shortcutReadsTheBoxWithTheFocus();
    void whatCannotBeReadIsToldOnTheStatusLine_data();
    void whatCannotBeReadIsToldOnTheStatusLine();
    void screenReaderPressesTheSpeaker_data();
    void screenReaderPressesTheSpeaker();
};

void TestWindowReading::speakerReadsItsBoxWithoutHoldingTheWindow() {
    ReadingWindow w;
    // A text of 2,000 short sentences; the check right after the click shows that none was made
    // during the press itself.
    w.input.setPlainText(u"猫がいる。"_s.repeated(2'000));
    Click(&w.window, u"imgReadInput"_s);
    // The press returns before any sentence is made: the sentences come through the event loop.
    QVERIFY(w.sink.waiting.isEmpty());
    QCOMPARE(w.reading->readBox(), &w.input);
    QVERIFY(ShowsReadingLook(Control<ImageControl>(&w.window, u"imgReadInput"_s)));
    QVERIFY(!ShowsReadingLook(Control<ImageControl>(&w.window, u"imgReadOutput"_s)));
    QTRY_COMPARE(w.sink.waitingSentences(), 2);
}

void TestWindowReading::pressAgainStops() {
    ReadingWindow w;
    w.input.setPlainText(u"猫がいる。"_s.repeated(2'000));
    Click(&w.window, u"imgReadInput"_s);
    // Waits until sentences are queued, so the second press stops a reading already under way.
    QTRY_VERIFY(!w.sink.waiting.isEmpty());
    Click(&w.window, u"imgReadInput"_s);
    // The stop empties the sink within the click, not later.
    QVERIFY(w.sink.waiting.isEmpty());
    QCOMPARE(w.reading->readBox(), nullptr);
    QVERIFY(!ShowsReadingLook(Control<ImageControl>(&w.window, u"imgReadInput"_s)));
    // After the wait the sink is still empty, so nothing queued before the stop arrives
    // afterwards.
    QTest::qWait(200);
    QVERIFY(w.sink.waiting.isEmpty());
}

void TestWindowReading::otherBoxTakesTheReadingsPlace() {
    ReadingWindow w;
    w.input.setPlainText(u"猫がいる。"_s.repeated(2'000));
    w.output.setPlainText(u"我去银行。"_s);
    Click(&w.window, u"imgReadInput"_s);
    QTRY_VERIFY(!w.sink.waiting.isEmpty());
    // Pressing the other box's speaker moves the reading there with no stop press in between.
    Click(&w.window, u"imgReadOutput"_s);
    QCOMPARE(w.reading->readBox(), &w.output);
    // espeak-ng's rate, not Open JTalk's: the sentence is the output's.
    QTRY_COMPARE(w.sink.waitingSentences(), 1);
    QCOMPARE(w.sink.waiting.front().sampleRate, 22050);
}

void TestWindowReading::readingEndsOnceAllIsHeard() {
    ReadingWindow w;
    w.input.setPlainText(u"猫がいる。"_s);
    Click(&w.window, u"imgReadInput"_s);
    QTRY_COMPARE(w.sink.waitingSentences(), 1);
    // Playing every held sentence lets the reading see its last one heard, so it ends by itself.
    w.sink.PlayAll();
    QTRY_COMPARE(w.reading->readBox(), nullptr);
    QVERIFY(!ShowsReadingLook(Control<ImageControl>(&w.window, u"imgReadInput"_s)));
    // A reading that ends normally leaves the status line empty.
    QCOMPARE(w.status.toPlainText(), QString());
}

void TestWindowReading::shortcutReadsTheBoxWithTheFocus_data() {
    QTest::addColumn<bool>("outputFocused");
    QTest::addColumn<int>("sampleRate");
    // The sample rate shows which voice made the sentence: 48000 for the Japanese input, 22050 for
    // the Chinese output.
    QTest::newRow("input") << false << 48000;
    QTest::newRow("output") << true << 22050;
}

void TestWindowReading::shortcutReadsTheBoxWithTheFocus() {
    QFETCH(bool, outputFocused);
    QFETCH(int, sampleRate);
    ReadingWindow w;
    w.input.setPlainText(u"猫がいる。"_s);
    w.output.setPlainText(u"有猫。"_s);
    QVERIFY(ShowActive(&w.window));
    (outputFocused ? w.output : w.input).setFocus();
    QTest::keyClick(&w.window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w.reading->readBox(), outputFocused ? &w.output : &w.input);
    QTRY_COMPARE(w.sink.waitingSentences(), 1);
    QCOMPARE(w.sink.waiting.front().sampleRate, sampleRate);
    // The same shortcut again stops the reading.
    QTest::keyClick(&w.window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w.reading->readBox(), nullptr);
}

void TestWindowReading::whatCannotBeReadIsToldOnTheStatusLine_data() {
    QTest::addColumn<QString>("speaker");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withoutVoiceData");
    QTest::addColumn<std::optional<TextLanguage>>("outputLanguage");
    QTest::addColumn<QString>("line");
    QTest::newRow("empty") << u"imgReadInput"_s << QString() << false
                           << std::optional(TextLanguage::Chinese)
                           << u"错误:没有可以朗读的文字。"_s;
    // Emoji and punctuation alone leave nothing to read, so the message matches the empty row.
    QTest::newRow("emoji only") << u"imgReadInput"_s << u"😀 ！"_s << false
                                << std::optional(TextLanguage::Chinese)
                                << u"错误:没有可以朗读的文字。"_s;
    // No output language means no translation yet, so even text in the output box is not read.
    QTest::newRow("no translation yet")
        << u"imgReadOutput"_s << u"有猫。"_s << false << std::optional<TextLanguage>()
        << u"错误:没有可以朗读的文字。"_s;
    // With the voice data root pointed at an empty folder the Japanese voice is missing, and the
    // message names the packages to install.
    QTest::newRow("voice missing")
        << u"imgReadInput"_s << u"猫がいる。"_s << true << std::optional(TextLanguage::Chinese)
        << u"错误:朗读日语需要安装软件包 open-jtalk-mecab-naist-jdic "
           u"hts-voice-nitech-jp-atr503-m001（在 Debian 的 contrib 部分）。"_s;
}

void TestWindowReading::whatCannotBeReadIsToldOnTheStatusLine() {
    QFETCH(QString, speaker);
    QFETCH(QString, text);
    QFETCH(bool, withoutVoiceData);
    QFETCH(std::optional<TextLanguage>, outputLanguage);
    QFETCH(QString, line);
    const QTemporaryDir empty;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (withoutVoiceData) {
        environment.insert(u"QUORVANE_VOICE_DATA_ROOT"_s, empty.path());
    }
    ReadingWindow w(outputLanguage, environment);
    w.input.setPlainText(text);
    // Both boxes hold the same text, so only the row's speaker decides which box is tried.
    w.output.setPlainText(text);
    Click(&w.window, speaker);
    // The message is there as soon as the click returns, and no reading starts.
    QCOMPARE(w.status.line(), line);
    QCOMPARE(w.reading->readBox(), nullptr);
    QVERIFY(!ShowsReadingLook(Control<ImageControl>(&w.window, speaker)));
}

void TestWindowReading::screenReaderPressesTheSpeaker_data() {
    QTest::addColumn<QString>("speaker");
    QTest::addColumn<QString>("name");
    QTest::newRow("input") << u"imgReadInput"_s << u"朗读原文"_s;
    QTest::newRow("output") << u"imgReadOutput"_s << u"朗读译文"_s;
}

void TestWindowReading::screenReaderPressesTheSpeaker() {
    QFETCH(QString, speaker);
    QFETCH(QString, name);
    ReadingWindow w;
    w.input.setPlainText(u"猫がいる。"_s);
    w.output.setPlainText(u"有猫。"_s);
    w.window.show();
    QAccessibleInterface *control =
        QAccessible::queryAccessibleInterface(Control(&w.window, speaker));
    QVERIFY(control);
    QCOMPARE(control->role(), QAccessible::PushButton);
    QCOMPARE(control->text(QAccessible::Name), name);
    // A screen reader walking the window finds it in its box.
    QCOMPARE(control->parent()->object(), Control(&w.window, speaker)->parentWidget());
    QVERIFY(control->parent()->indexOfChild(control) >= 0);
    // The press action toggles like a click: the first starts a reading, the second stops it.
    control->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(w.reading->readBox());
    control->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(w.reading->readBox(), nullptr);
}

QTEST_MAIN(TestWindowReading)
#include "tst_windowreading.moc"
