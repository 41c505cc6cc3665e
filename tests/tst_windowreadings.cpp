/*
 * Tests the main window's readings, the annotations drawn over the two RubyTextBox boxes, which
 * imgReadings or Ctrl+R turns on and off, and the zoom keys on those boxes. init gives each test a
 * temporary settings home and a loopback server that always answers with one classic translation
 * page; open builds a frmMain on them with an annotator of the test's choosing. Opening a second
 * window in the same test shows what the settings kept: the toggle under readings/show and the
 * zoom under view/zoom. The default annotator marks every character with the language it was asked
 * in, so the readings over a box tell which language the window took the box to be.
 */
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "config/Configuration.h"
#include "support/LoopbackServer.h"
#include "support/ServiceStandIns.h"
#include "support/TextPictures.h"
#include "support/UserHomes.h"
#include "support/WindowDriver.h"
#include "ui/ImageControl.h"
#include "ui/RubyTextBox.h"
#include "ui/StatusLine.h"
#include "ui/frmMain.h"

using namespace quorvane;
using namespace Qt::StringLiterals;
using namespace window_driver;

namespace {

// A stand-in for the dictionaries that tells the languages apart: every character read as "ja"
// in Japanese, "zh" in Chinese.
Annotation ReadingTheLanguage(const QString &text, TextLanguage language) {
    // One segment per character, so a box read in one language yields one distinct reading.
    Annotation annotation;
    for (const QChar character : text) {
        annotation.segments.append(
            {character, language == TextLanguage::Japanese ? u"ja"_s : u"zh"_s});
    }
    return annotation;
}

// The languages that the readings over `box` are in.
QSet<QString> ReadingsOver(const RubyTextBox *box) {
    // A set drops repeats: a box read only as Japanese gives {"ja"}.
    QSet<QString> readings;
    for (const PlacedReading &placed : box->placedReadings()) {
        readings.insert(placed.reading);
    }
    return readings;
}

}  // namespace

class TestWindowReadings : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void toggleIsRememberedForTheNextWindow();
    void readingsFollowTheBoxesLanguages();
    void aFailingDictionaryIsReportedOnce();
    void zoomKeysGrowBothBoxesAndAreKept();

private:
    // Defaults to the language-marking annotator; a test can pass one that fails.
    void open(const BoxReadings::Annotator &annotate = ReadingTheLanguage);
    RubyTextBox *box(const QString &name) const {
        return Control<RubyTextBox>(mWindow.get(), name);
    }
    ImageControl *toggle() const { return Control<ImageControl>(mWindow.get(), u"imgReadings"_s); }

    // cleanup resets in reverse, the window first, so it goes before the server it asks and the
    // settings home it writes to.
    std::unique_ptr<QTemporaryDir> mConfigHome;
    std::unique_ptr<LoopbackServer> mServer;
    std::unique_ptr<frmMain> mWindow;
};

void TestWindowReadings::init() {
    mConfigHome = std::make_unique<QTemporaryDir>();
    // Points the settings at the empty temporary folder before any window reads them, so each test
    // starts with nothing kept.
    qputenv(user_homes::kSettingsHome, mConfigHome->path().toUtf8());
    mServer = std::make_unique<LoopbackServer>(
        LoopbackServer::sending(LoopbackServer::response(200, stand_in::ClassicPage(u"今天"_s))));
}

void TestWindowReadings::cleanup() {
    mWindow.reset();
    mServer.reset();
    mConfigHome.reset();
}

void TestWindowReadings::open(const BoxReadings::Annotator &annotate) {
    // A second open replaces the window: the new one is built while the old still exists, and
    // reads the settings the old one wrote as each change happened.
    mWindow = std::make_unique<frmMain>(ServiceChain{stand_in::Classic(mServer->root())},
                                        CommandSettings{}, annotate);
    QVERIFY(ShowActive(mWindow.get()));
}

void TestWindowReadings::toggleIsRememberedForTheNextWindow() {
    open();
    QVERIFY(!toggle()->isChecked());
    QVERIFY(!box(u"txtTop"_s)->readingsShown());
    Click(mWindow.get(), u"imgReadings"_s);
    QVERIFY(toggle()->isChecked());
    QVERIFY(box(u"txtTop"_s)->readingsShown() && box(u"txtDown"_s)->readingsShown());
    // The toggle is written at once, as the string true in the INI file.
    QCOMPARE(QSettings(SettingsPath(), QSettings::IniFormat).value(u"readings/show"_s),
             QVariant(u"true"_s));

    open();
    QVERIFY(toggle()->isChecked());
    QVERIFY(box(u"txtTop"_s)->readingsShown() && box(u"txtDown"_s)->readingsShown());
    // Ctrl+R in the input box flips the same toggle, and the change is kept as well.
    QTest::keyClick(box(u"txtTop"_s), Qt::Key_R, Qt::ControlModifier);
    QVERIFY(!toggle()->isChecked());
    QVERIFY(!box(u"txtTop"_s)->readingsShown());
    QVERIFY(!ReadReadingsShown());
}

// The input box by its text until the first press, then by the direction pressed; the output box
// in the language translated into.
void TestWindowReadings::readingsFollowTheBoxesLanguages() {
    open();
    Click(mWindow.get(), u"imgReadings"_s);
    box(u"txtTop"_s)->setPlainText(u"今日は"_s);
    // Before any direction press, the input's language comes from its text: 今日は is taken as
    // Japanese.
    QTRY_COMPARE(ReadingsOver(box(u"txtTop"_s)), QSet{u"ja"_s});
    // Pressing Ch2Ja makes the input Chinese and the output Japanese and sends a translation to
    // the server, which fills the output box.
    Click(mWindow.get(), u"imgCh2Ja"_s);
    QTRY_COMPARE(ReadingsOver(box(u"txtTop"_s)), QSet{u"zh"_s});
    QTRY_COMPARE(ReadingsOver(box(u"txtDown"_s)), QSet{u"ja"_s});
    Click(mWindow.get(), u"imgJa2Ch"_s);
    QTRY_COMPARE(ReadingsOver(box(u"txtTop"_s)), QSet{u"ja"_s});
    QTRY_COMPARE(ReadingsOver(box(u"txtDown"_s)), QSet{u"zh"_s});
    // The server's page fills the output box with its one answer.
    QCOMPARE(box(u"txtDown"_s)->toPlainText(), u"今天"_s);
}

void TestWindowReadings::aFailingDictionaryIsReportedOnce() {
    const QString problem = u"没有日文词典，请安装 mecab-ipadic-utf8"_s;
    open([problem](const QString &text, TextLanguage) {
        // Returns the text as a single segment with no reading, and the problem as the
        // annotation's error.
        return Annotation{{{text, {}}}, problem};
    });
    auto *status = Control<StatusLine>(mWindow.get(), u"rtbMsg"_s);
    Click(mWindow.get(), u"imgReadings"_s);
    box(u"txtTop"_s)->setPlainText(u"今日は"_s);
    QTRY_COMPARE(status->toPlainText(), u"错误:"_s + problem);
    // Setting the status by hand shows whether a second failure would write the error again.
    status->setLine(u"状态:就绪"_s);
    box(u"txtTop"_s)->setPlainText(u"明日は"_s);
    // Leaves time for the new text to be annotated before checking that the status line was left
    // alone.
    QTest::qWait(300);
    QCOMPARE(status->toPlainText(), u"状态:就绪"_s);
    QCOMPARE(box(u"txtTop"_s)->toPlainText(), u"明日は"_s);
    QVERIFY(box(u"txtTop"_s)->placedReadings().isEmpty());
}

namespace {

// The height of the ink that `box`'s text draws, without its cursor.
int InkHeight(RubyTextBox *box) {
    // Without focus the cursor is not drawn, so only the text's ink is measured.
    box->clearFocus();
    const QImage shown = box->viewport()->grab().toImage();
    return text_pictures::InkBounds(shown, shown.rect(), box->palette().color(QPalette::Base))
        .height();
}

int KeptZoom() {
    return QSettings(SettingsPath(), QSettings::IniFormat).value(u"view/zoom"_s).toInt();
}

}  // namespace

// Ctrl+= in either box grows both boxes' text up to three times its size, Ctrl+- shrinks it to
// three quarters, Ctrl+0 puts it back; the window keeps its size and the next window the zoom.
void TestWindowReadings::zoomKeysGrowBothBoxesAndAreKept() {
    open();
    RubyTextBox *input = box(u"txtTop"_s);
    RubyTextBox *output = box(u"txtDown"_s);
    const QSize boxSize = input->size();
    input->setPlainText(u"今日は"_s);
    output->setPlainText(u"今天"_s);
    const int unzoomed = InkHeight(output);
    input->setFocus();
    // Twenty presses go past the top, and the zoom stops at 300.
    for (int press = 0; press < 20; ++press) {
        QTest::keyClick(input, Qt::Key_Equal, Qt::ControlModifier);
    }
    QCOMPARE(input->zoom(), 300);
    QCOMPARE(output->zoom(), 300);
    QCOMPARE(KeptZoom(), 300);
    // Asks for at least 2.5 times the unzoomed height rather than exactly three: 40 pixels
    // unzoomed needs 100.
    QVERIFY2(InkHeight(output) >= unzoomed * 5 / 2, qPrintable(QString::number(InkHeight(output))));
    // Zoom grows only the text; the window and the boxes keep their size.
    QCOMPARE(mWindow->size(), QSize(800, 576));
    QCOMPARE(input->size(), boxSize);
    input->setPlainText(u"今日は晴れです。"_s.repeated(40));
    // Forty repeats overflow the zoomed box, so its vertical scroll bar gets a range instead of
    // the box growing.
    QVERIFY(input->verticalScrollBar()->maximum() > 0);

    open();
    QCOMPARE(box(u"txtTop"_s)->zoom(), 300);
    QCOMPARE(box(u"txtDown"_s)->zoom(), 300);
    output = box(u"txtDown"_s);
    output->setPlainText(u"今天"_s);
    output->setFocus();
    // Ctrl+0 in the output box puts both boxes back to 100 and the ink back to its unzoomed
    // height.
    QTest::keyClick(output, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(box(u"txtTop"_s)->zoom(), 100);
    QCOMPARE(InkHeight(output), unzoomed);
    // Twenty Ctrl+- presses go past the bottom, which is 75, and that value is kept too.
    for (int press = 0; press < 20; ++press) {
        QTest::keyClick(output, Qt::Key_Minus, Qt::ControlModifier);
    }
    QCOMPARE(output->zoom(), 75);
    QCOMPARE(KeptZoom(), 75);
    QVERIFY(InkHeight(output) < unzoomed);
}

QTEST_MAIN(TestWindowReadings)
#include "tst_windowreadings.moc"
