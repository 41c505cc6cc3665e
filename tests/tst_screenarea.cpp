/*
 * Tests choosing an area of a frozen screen picture and reading the text in that area. Some tests
 * drive a ScreenAreaOverlay directly with simulated mouse and key input. Others start a
 * ScreenAreaReader from a function that returns ScreenPictures, find the overlay it shows among
 * the top-level windows, and record its signals with QSignalSpy. One test passes the read text to
 * a main window whose translation service is a loopback server. The last runs a Python portal
 * script on the session bus to check PortalScreenPictures.
 */
#include <QApplication>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#ifndef Q_OS_WIN
#include <QDBusConnection>
#endif

#include "support/LoopbackServer.h"
#include "support/ServiceStandIns.h"
#include "support/TextPictures.h"
#include "support/WindowDriver.h"
#include "ui/ScreenArea.h"
#include "ui/frmMain.h"

using namespace quorvane;
using namespace Qt::StringLiterals;

namespace {

// One screen of 400 x 300 whose picture is twice as large, as on a screen of pixel ratio 2.
ScreenPicture Screen() {
    // The geometry is 400 x 300 but the picture is 800 x 600, so each widget point covers 2 x 2
    // picture pixels.
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(Qt::white);
    return {QRect(0, 0, 400, 300), picture};
}

// The overlay that the reader shows.
ScreenAreaOverlay *ShownOverlay() {
    // The reader creates its overlay itself, so the test finds it by scanning the visible
    // top-level windows; it gets null once the overlay is hidden or gone.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *overlay = qobject_cast<ScreenAreaOverlay *>(window);
            overlay && overlay->isVisible()) {
            return overlay;
        }
    }
    return nullptr;
}

}  // namespace

// The frozen screen and the choice of an area, in process.
class TestScreenArea : public QObject {
    Q_OBJECT

private slots:
    void dragChoosesTheAreaInThePicturesPixels();
    void escapeOrARightClickCancels_data();
    void escapeOrARightClickCancels();
    void dragOfNoSizeIsNoChoice();
    void readerTranslatesTheTextOfTheChosenArea();
    void readerWithoutAPictureSaysWhy();
    void portalGivesThePictureTheUserTook_data();
    void portalGivesThePictureTheUserTook();
};

void TestScreenArea::dragChoosesTheAreaInThePicturesPixels() {
    ScreenPicture screen = Screen();
    // Picture pixels (200,100) to (259,139) are widget points (100,50) to (130,70) at ratio 2. A
    // drag between those points must yield exactly this 60 x 40 red block, so both corner pixels
    // are red.
    QPainter(&screen.picture).fillRect(QRect(200, 100, 60, 40), Qt::red);
    ScreenAreaOverlay overlay(screen);
    // The overlay lives on the stack; a close must not also delete it.
    overlay.setAttribute(Qt::WA_DeleteOnClose, false);
    overlay.show();
    QSignalSpy chosen(&overlay, &ScreenAreaOverlay::chosen);
    // Dragged up and to the left: the same rectangle.
    QTest::mousePress(&overlay, Qt::LeftButton, {}, QPoint(130, 70));
    QTest::mouseMove(&overlay, QPoint(115, 60));
    QTest::mouseRelease(&overlay, Qt::LeftButton, {}, QPoint(100, 50));
    QCOMPARE(chosen.size(), 1);
    // The first argument of the only emission is the chosen area as a QImage.
    const QImage area = chosen.front().front().value<QImage>();
    QCOMPARE(area.size(), QSize(60, 40));
    QCOMPARE(area.pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(area.pixelColor(59, 39), QColor(Qt::red));
}

void TestScreenArea::escapeOrARightClickCancels_data() {
    QTest::addColumn<bool>("rightClick");
    QTest::newRow("Esc") << false;
    QTest::newRow("a right click") << true;
}

void TestScreenArea::escapeOrARightClickCancels() {
    QFETCH(bool, rightClick);
    // One screen and an empty error, so Start shows an overlay rather than failing.
    ScreenAreaReader reader([] { return ScreenPictures{{Screen()}, {}}; });
    QSignalSpy cancelled(&reader, &ScreenAreaReader::cancelled);
    QSignalSpy read(&reader, &ScreenAreaReader::textRead);
    reader.Start();
    QVERIFY(reader.isBusy());
    ScreenAreaOverlay *overlay = ShownOverlay();
    QVERIFY(overlay);
    QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(overlay, QPoint(50, 50));
    if (rightClick) {
        QTest::mouseClick(overlay, Qt::RightButton, {}, QPoint(50, 50));
    } else {
        QTest::keyClick(overlay, Qt::Key_Escape);
    }
    QCOMPARE(cancelled.size(), 1);
    QVERIFY(!reader.isBusy());
    // Polled, because the overlay may go away only after events are processed.
    QTRY_VERIFY(!ShownOverlay());
    QCOMPARE(read.size(), 0);
}

void TestScreenArea::dragOfNoSizeIsNoChoice() {
    ScreenAreaOverlay overlay(Screen());
    overlay.setAttribute(Qt::WA_DeleteOnClose, false);
    overlay.show();
    QSignalSpy chosen(&overlay, &ScreenAreaOverlay::chosen);
    QSignalSpy cancelled(&overlay, &ScreenAreaOverlay::cancelled);
    // A click, then a drag with width but no height, both make no area. Neither counts as a choice
    // or a cancel, and the overlay stays up.
    QTest::mouseClick(&overlay, Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mousePress(&overlay, Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mouseRelease(&overlay, Qt::LeftButton, {}, QPoint(140, 40));  // no height
    QCOMPARE(chosen.size(), 0);
    QCOMPARE(cancelled.size(), 0);
    QVERIFY(overlay.isVisible());
}

// The window's way: the text of the area goes into the input box in place of what was there,
// and is translated.
void TestScreenArea::readerTranslatesTheTextOfTheChosenArea() {
    LoopbackServer service(
        LoopbackServer::sending(LoopbackServer::response(200, stand_in::ClassicPage(u"译文"_s))));
    // The window translates through the loopback server, which answers each request with status
    // 200.
    frmMain window(ServiceChain{stand_in::Classic(service.root())});
    window.show();
    auto *input = window_driver::Control<QTextEdit>(&window, u"txtTop"_s);
    // Earlier text, so the check below shows the read text replaces it rather than being added to
    // it.
    input->setPlainText(u"earlier"_s);
    const text_pictures::Sample sample = text_pictures::Samples().front();
    const QImage text = text_pictures::Render(sample, 24);

    ScreenAreaReader reader([&text] {
        // Geometry equals the picture size, a ratio of 1, so widget points are picture pixels.
        return ScreenPictures{{{QRect(QPoint(0, 0), text.size()), text}}, {}};
    });
    QSignalSpy read(&reader, &ScreenAreaReader::textRead);
    connect(&reader, &ScreenAreaReader::textRead, &window,
            [&window](const QString &read) { window.requests().TranslateGivenText(read); });
    reader.Start();
    ScreenAreaOverlay *overlay = ShownOverlay();
    QVERIFY(overlay);
    QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseRelease(overlay, Qt::LeftButton, {}, QPoint(text.width() - 1, text.height() - 1));
    // Reading text from the picture can take a while, so this waits up to 20 seconds.
    QVERIFY(read.wait(20'000));
    QCOMPARE(input->toPlainText(), read.front().front().toString());
    // At least 95 percent character accuracy, so small reading errors still pass.
    QVERIFY(text_pictures::CharacterAccuracy(sample.text, input->toPlainText()) >= 0.95);
    // Exactly one request shows the read text was translated once.
    QCOMPARE(service.requestLines().size(), 1);
}

void TestScreenArea::readerWithoutAPictureSaysWhy() {
    // No screens and an error text; failed is emitted within Start, since it is checked with no
    // wait.
    ScreenAreaReader reader([] { return ScreenPictures{{}, u"no picture"_s}; });
    QSignalSpy failed(&reader, &ScreenAreaReader::failed);
    reader.Start();
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.front().front().toString(), u"no picture"_s);
    QVERIFY(!reader.isBusy());
}

void TestScreenArea::portalGivesThePictureTheUserTook_data() {
    QTest::addColumn<QString>("answer");  // the stand-in's; "" for no portal on the bus
    QTest::newRow("a picture") << u"picture"_s;
    QTest::newRow("cancelled") << u"cancel"_s;
    QTest::newRow("no portal") << QString();
}

// Needs a session bus: a private one, which the test's CMake line starts, runs this.
void TestScreenArea::portalGivesThePictureTheUserTook() {
#ifdef Q_OS_WIN
    QSKIP("Windows has no desktop portal");
#else
    QFETCH(QString, answer);
    if (!QDBusConnection::sessionBus().isConnected()) {
        QSKIP("no session bus: ctest runs this under dbus-run-session");
    }
    QTemporaryDir scratch;
    const QString file = scratch.filePath(u"taken.png"_s);
    ScreenPicture taken = Screen();
    // The blue pixel at (5,7) marks this file, so the picture returned can be recognised as it.
    taken.picture.setPixelColor(5, 7, Qt::blue);
    QVERIFY(taken.picture.save(file));
    QProcess portal;
    if (!answer.isEmpty()) {
        // The script gets the file and the answer. The test waits for its "ready" line so the
        // portal call does not run before the script is ready.
        portal.start(u"/usr/bin/python3"_s,
                     {QStringLiteral(QUORVANE_PORTAL_STAND_IN), file, answer});
        QTRY_VERIFY_WITH_TIMEOUT(portal.canReadLine(), 10'000);
        QCOMPARE(portal.readLine().trimmed(), QByteArray("ready"));
    }
    const ScreenPictures pictures = PortalScreenPictures();
    if (answer == u"picture"_s) {
        QCOMPARE(pictures.error, QString());
        QCOMPARE(pictures.screens.size(), 1);
        QCOMPARE(pictures.screens.front().picture.pixelColor(5, 7), QColor(Qt::blue));
        QCOMPARE(pictures.screens.front().geometry, QGuiApplication::primaryScreen()->geometry());
    } else {
        QVERIFY(pictures.screens.isEmpty());
        // A cancel gives no screens and no error; with no portal on the bus, the error says why.
        QCOMPARE(pictures.error.isEmpty(), answer == u"cancel"_s);
    }
    if (!answer.isEmpty()) {
        // The script then writes the request it received, which must ask for an interactive
        // screenshot.
        QTRY_VERIFY_WITH_TIMEOUT(portal.canReadLine(), 10'000);
        const QByteArray request = portal.readLine();
        QVERIFY2(request.contains("('interactive', True)"), request.constData());
        portal.kill();
        portal.waitForFinished();
    }
#endif
}

QTEST_MAIN(TestScreenArea)
#include "tst_screenarea.moc"
