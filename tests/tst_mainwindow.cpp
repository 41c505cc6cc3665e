/*
 * Checks the main window's fixed skin: size and placement, where each control stands, its hidden
 * picture holders, colours and font, tab order, start values, the window mask, the pictures used
 * at each pixel ratio, and the status line's elision. Before each test, init builds a fresh
 * frmMain whose service chain points at a local address and shows it active, and cleanup destroys
 * it, so no test sees state left by another. Controls are found by object name through the control
 * helper. Several tests read grabbed images pixel by pixel to check colours and ink.
 */
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>

#include "support/GlyphForms.h"
#include "support/ServiceStandIns.h"
#include "support/WindowDriver.h"
#include "ui/ImageControl.h"
#include "ui/StatusLine.h"
#include "ui/frmMain.h"

using namespace quorvane;
using namespace Qt::StringLiterals;
using namespace window_driver;

namespace {

// Background of the status line and the check box; it also sets the threshold for finding ink in
// the status line's image.
const QColor kStatusGround(184, 219, 250);

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void isTheSkinnedWindow();
    void controlsStandInTheirPlaces_data();
    void controlsStandInTheirPlaces();
    void pictureHoldersAreHiddenAndCarryTheirPictures_data();
    void pictureHoldersAreHiddenAndCarryTheirPictures();
    void textControlsHaveTheirColoursAndFont();
    void colourKeyStaysOutOfTheControls();
    void focusStartsInTheInputAndCyclesInTabOrder();
    void membersHaveTheirStartValues();
    void shapeLeavesOutExactlyTheSixCornerPixels();
    void picturesAreDrawnForTheScreensPixelRatio();
    void longStatusEndsInAnEllipsisAndIsWholeInItsTooltip();

private:
    template <typename T = QWidget>
    T *control(const QString &name) const {
        // Finds a child of the current window by object name, cast to T.
        return Control<T>(mWindow.get(), name);
    }

    // Owned here and replaced in init and cleanup, so each test starts with a new window.
    std::unique_ptr<frmMain> mWindow;
};

void TestMainWindow::init() {
    mWindow = std::make_unique<frmMain>(ServiceChain{stand_in::Classic(u"http://127.0.0.1:9"_s)});
    // The window has to be shown and active: the focus and visibility checks depend on it.
    QVERIFY(ShowActive(mWindow.get()));
}

void TestMainWindow::cleanup() {
    mWindow.reset();
}

void TestMainWindow::isTheSkinnedWindow() {
    QCOMPARE(mWindow->objectName(), u"frmMain"_s);
    QCOMPARE(mWindow->windowTitle(), u"Quorvane"_s);
    QCOMPARE(mWindow->size(), QSize(800, 576));
    // Equal minimum and maximum sizes make the window fixed at 800 by 576.
    QCOMPARE(mWindow->minimumSize(), mWindow->maximumSize());
    QVERIFY(mWindow->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(!mWindow->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const QRect screen = mWindow->screen()->availableGeometry();
    // Within one pixel, because halving an odd difference between screen and window sizes rounds.
    QVERIFY(qAbs(mWindow->geometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(mWindow->geometry().center().y() - screen.center().y()) <= 1);
}

void TestMainWindow::controlsStandInTheirPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("text");
    const QString edit = u"QTextEdit"_s;
    const QString image = u"quorvane::ImageControl"_s;
    QTest::newRow("txtTop") << u"txtTop"_s << edit << QRect(8, 128, 785, 177) << true << QString();
    QTest::newRow("txtDown") << u"txtDown"_s << edit << QRect(8, 312, 785, 257) << true
                             << QString();
    QTest::newRow("rtbMsg") << u"rtbMsg"_s << edit << QRect(240, 104, 433, 17) << true
                            << u"状态:就绪"_s;
    QTest::newRow("chkTop") << u"chkTop"_s << u"QCheckBox"_s << QRect(696, 104, 97, 15) << true
                            << u"窗口置顶"_s;
    QTest::newRow("imgJa2Ch") << u"imgJa2Ch"_s << image << QRect(24, 96, 90, 25) << true
                              << QString();
    QTest::newRow("imgCh2Ja") << u"imgCh2Ja"_s << image << QRect(128, 96, 90, 25) << true
                              << QString();
    QTest::newRow("imgMin") << u"imgMin"_s << image << QRect(695, 0, 30, 17) << true << QString();
    QTest::newRow("imgClose") << u"imgClose"_s << image << QRect(754, 0, 33, 17) << true
                              << QString();
    QTest::newRow("imgServices") << u"imgServices"_s << image << QRect(468, 2, 33, 17) << true
                                 << QString();
    QTest::newRow("imgCompare") << u"imgCompare"_s << image << QRect(505, 2, 33, 17) << true
                                << QString();
    QTest::newRow("imgHistory") << u"imgHistory"_s << image << QRect(542, 2, 33, 17) << true
                                << QString();
    QTest::newRow("imgReadings") << u"imgReadings"_s << image << QRect(579, 2, 33, 17) << true
                                 << QString();
    QTest::newRow("Image5") << u"Image5"_s << image << QRect(616, 2, 33, 17) << true << QString();
    QTest::newRow("Image6") << u"Image6"_s << image << QRect(656, 2, 25, 17) << true << QString();
    QTest::newRow("Image7") << u"Image7"_s << image << QRect(24, 24, 257, 57) << true << QString();
    // Picture3 is a hidden container for the picture holders and is not drawn itself.
    QTest::newRow("Picture3") << u"Picture3"_s << u"QWidget"_s << QRect(496, 344, 201, 145) << false
                              << QString();
}

void TestMainWindow::controlsStandInTheirPlaces() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QRect, geometry);
    QFETCH(bool, visible);
    QFETCH(QString, text);
    QWidget *widget = control(name);
    // Each listed control is a direct child of the window, so its geometry is in window
    // coordinates.
    QCOMPARE(widget->parentWidget(), mWindow.get());
    QVERIFY2(widget->inherits(qPrintable(kind)), widget->metaObject()->className());
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(widget->isVisible(), visible);
    if (auto *edit = qobject_cast<QTextEdit *>(widget)) {
        QCOMPARE(edit->toPlainText(), text);
        // The text boxes take plain text only.
        QVERIFY(!edit->acceptRichText());
    } else if (auto *check = qobject_cast<QCheckBox *>(widget)) {
        QCOMPARE(check->text(), text);
        QCOMPARE(check->checkState(), Qt::Unchecked);
    }
}

void TestMainWindow::pictureHoldersAreHiddenAndCarryTheirPictures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("imgJa2Ch1") << u"imgJa2Ch1"_s << QRect(8, 8, 90, 25);
    QTest::newRow("imgJa2Ch2") << u"imgJa2Ch2"_s << QRect(8, 32, 90, 25);
    QTest::newRow("imgJa2Ch3") << u"imgJa2Ch3"_s << QRect(8, 56, 90, 25);
    QTest::newRow("imgCh2Ja1") << u"imgCh2Ja1"_s << QRect(104, 8, 90, 25);
    QTest::newRow("imgCh2Ja2") << u"imgCh2Ja2"_s << QRect(104, 32, 90, 25);
    QTest::newRow("imgCh2Ja3") << u"imgCh2Ja3"_s << QRect(104, 56, 90, 25);
    QTest::newRow("imgMin2") << u"imgMin2"_s << QRect(8, 88, 31, 18);
    QTest::newRow("imgMin3") << u"imgMin3"_s << QRect(8, 112, 31, 18);
    QTest::newRow("imgClose2") << u"imgClose2"_s << QRect(48, 88, 42, 19);
    QTest::newRow("imgClose3") << u"imgClose3"_s << QRect(48, 112, 42, 19);
}

void TestMainWindow::pictureHoldersAreHiddenAndCarryTheirPictures() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    auto *holder = control<ImageControl>(name);
    // The holders live inside the hidden Picture3 and so are never shown.
    QCOMPARE(holder->parentWidget(), control(u"Picture3"_s));
    QCOMPARE(holder->geometry(), geometry);
    QVERIFY(!holder->isVisible());
    // The device-independent size is compared, so the check holds at any pixel ratio.
    QCOMPARE(holder->pixmap().deviceIndependentSize().toSize(), geometry.size());
}

void TestMainWindow::textControlsHaveTheirColoursAndFont() {
    const QColor windowBase = QApplication::palette().color(QPalette::Base);
    // The input and output boxes keep the application's own base colour, while the status line and
    // check box sit on kStatusGround.
    QCOMPARE(control(u"txtTop"_s)->palette().color(QPalette::Base), windowBase);
    QCOMPARE(control(u"txtDown"_s)->palette().color(QPalette::Base), windowBase);
    QCOMPARE(control(u"rtbMsg"_s)->palette().color(QPalette::Base), kStatusGround);
    auto *check = control<QCheckBox>(u"chkTop"_s);
    QCOMPARE(check->palette().color(check->backgroundRole()), kStatusGround);
    QCOMPARE(check->palette().color(QPalette::WindowText),
             QApplication::palette().color(QPalette::WindowText));

    const QFont font = mWindow->font();
    QCOMPARE(font.pixelSize(), 12);
    for (const QString &name : {u"txtTop"_s, u"txtDown"_s, u"rtbMsg"_s, u"chkTop"_s}) {
        QCOMPARE(control(name)->font(), font);
    }
    // The status line takes no focus, which also keeps it out of the tab cycle.
    QCOMPARE(control<QTextEdit>(u"rtbMsg"_s)->focusPolicy(), Qt::NoFocus);
#ifdef Q_OS_WIN
    // Microsoft YaHei UI, else the first of Windows' other Chinese faces that is installed.
    const QStringList preferred{u"Microsoft YaHei UI"_s, u"Microsoft YaHei"_s, u"SimSun"_s};
    if (glyph_forms::WindowsFacesMissing()) {
        QSKIP("Windows' faces for Japanese and Chinese are not installed");
    }
#else
    // SimSun, else the first of the CJK fonts that Debian carries that is installed.
    const QStringList preferred{u"SimSun"_s, u"宋体"_s, u"Noto Sans CJK SC"_s,
                                u"WenQuanYi Micro Hei"_s};
#endif
    const QString shown = QFontInfo(font).family();
    // The family actually shown must be in the list, and every family before it must be missing;
    // so the first installed face wins. For example, if "Noto Sans CJK SC" is shown (rank 2), then
    // "SimSun" and "宋体" must both be absent.
    const qsizetype rank = preferred.indexOf(shown);
    QVERIFY2(rank >= 0, qPrintable(shown));
    for (const QString &before : preferred.first(rank)) {
        QVERIFY2(!QFontDatabase::hasFamily(before), qPrintable(before));
    }
}

// The see-through blue belongs to the skin and its shape: the boxes' frames and scroll bars are
// drawn in the style's own colours.
void TestMainWindow::colourKeyStaysOutOfTheControls() {
    for (const QString &name : {u"txtTop"_s, u"txtDown"_s, u"rtbMsg"_s, u"chkTop"_s}) {
        QWidget *widget = control(name);
        const QImage face = widget->grab().toImage();
        for (int y = 0; y < face.height(); ++y) {
            for (int x = 0; x < face.width(); ++x) {
                const QColor pixel = face.pixelColor(x, y);
                // A pixel fails when blue exceeds both red and green by 64 or more; kStatusGround
                // (184, 219, 250) gives 250 − 219 = 31 and passes, while (0, 0, 255) would give
                // 255 and fail.
                QVERIFY2(
                    pixel.blue() - qMax(pixel.red(), pixel.green()) < 64,
                    qPrintable(u"%1 at %2,%3: %4"_s.arg(name).arg(x).arg(y).arg(pixel.name())));
            }
        }
    }
}

void TestMainWindow::focusStartsInTheInputAndCyclesInTabOrder() {
    QCOMPARE(QApplication::focusWidget(), control(u"txtTop"_s));
    // The cycle goes from txtTop through txtDown and chkTop and back, skipping rtbMsg, and repeats
    // to show that it wraps.
    const QStringList cycle = {u"txtDown"_s, u"chkTop"_s, u"txtTop"_s, u"txtDown"_s};
    for (const QString &next : cycle) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }
}

void TestMainWindow::membersHaveTheirStartValues() {
    QCOMPARE(mWindow->translateCommand().pageHtml(), QString());
    QCOMPARE(mWindow->translateCommand().seconds(), QString());
    QVERIFY(!mWindow->hovering());
    QVERIFY(!mWindow->translateCommand().timeCount());
    QVERIFY(!mWindow->translateCommand().waitTimer());
    // The same cacheKey means the visible button shows the same pixmap as its first holder, not a
    // copy drawn separately.
    QCOMPARE(control<ImageControl>(u"imgJa2Ch"_s)->pixmap().cacheKey(),
             control<ImageControl>(u"imgJa2Ch1"_s)->pixmap().cacheKey());
    QCOMPARE(control<ImageControl>(u"imgCh2Ja"_s)->pixmap().cacheKey(),
             control<ImageControl>(u"imgCh2Ja1"_s)->pixmap().cacheKey());
    QVERIFY(control<ImageControl>(u"imgMin"_s)->pixmap().isNull());
    QVERIFY(control<ImageControl>(u"imgClose"_s)->pixmap().isNull());
}

void TestMainWindow::shapeLeavesOutExactlyTheSixCornerPixels() {
    const QRegion shape = mWindow->mask();
    qint64 area = 0;
    for (const QRect &rect : shape) {
        // A QRegion's rectangles do not overlap, so their summed area is the region's area.
        area += qint64(rect.width()) * rect.height();
    }
    QCOMPARE(area, 800 * 576 - 6);
    // Three pixels are cut from each top corner; the bottom corners stay whole, as the next loop
    // checks.
    for (const QPoint out : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(798, 0),
                             QPoint(799, 0), QPoint(799, 1)}) {
        QVERIFY2(!shape.contains(out), qPrintable(u"%1,%2"_s.arg(out.x()).arg(out.y())));
    }
    for (const QPoint in : {QPoint(1, 1), QPoint(798, 1), QPoint(0, 575), QPoint(799, 575),
                            QPoint(2, 0), QPoint(797, 0)}) {
        QVERIFY(shape.contains(in));
    }
}

// Run once more with QT_SCALE_FACTOR=2: on a 2x screen the skin shows its 2x drawings, so a
// 1-pixel line of the skin covers two device pixels sharply instead of a blurred upscale.
void TestMainWindow::picturesAreDrawnForTheScreensPixelRatio() {
    // Screens below 2x use the 1x drawings; 2x and above use the 2x ones.
    const qreal expected = mWindow->devicePixelRatioF() >= 2 ? 2 : 1;
    for (const QString &name : {u"imgJa2Ch1"_s, u"imgMin2"_s, u"imgClose3"_s}) {
        QCOMPARE(control<ImageControl>(name)->pixmap().devicePixelRatio(), expected);
    }
    const QImage face = mWindow->grab().toImage();
    QCOMPARE(face.size(), QSize(800, 576) * expected);
    const QColor border(37, 102, 157);
    for (int y = 0; y < int(expected); ++y) {
        // At 2x, rows 0 and 1 at x = 800 must both be the border colour and row 2 white, so the
        // 1-pixel line is sharp across two device pixels.
        QCOMPARE(face.pixelColor(int(400 * expected), y), border);
    }
    QCOMPARE(face.pixelColor(int(400 * expected), int(expected)), QColor(Qt::white));
}

// The advice for a missing voice, beside a service's name, is longer than the room the line has:
// what is shown ends in an ellipsis inside that room, and the tooltip holds all of it.
void TestMainWindow::longStatusEndsInAnEllipsisAndIsWholeInItsTooltip() {
    const QString advice =
        u"朗读日语需要安装软件包 open-jtalk open-jtalk-mecab-naist-jdic "
        u"hts-voice-nitech-jp-atr503-m001（在 Debian 的 contrib 部分）。"_s;
    auto *status = control<StatusLine>(u"rtbMsg"_s);
    status->setService(u"Google 翻译"_s, {});
    status->setLine(advice);
    const QString shown = status->toPlainText();
    // Removing the ellipsis must leave a prefix of the advice, so the shown text is the advice cut
    // short.
    QVERIFY2(shown.endsWith(u'…') && advice.startsWith(shown.chopped(1)), qPrintable(shown));
    QTextDocument tooltip;
    // The tooltip is HTML, so its plain text is compared with the advice.
    tooltip.setHtml(status->toolTip());
    QCOMPARE(tooltip.toPlainText(), advice);
    // The accessible name holds the whole advice followed by the service name in full-width
    // parentheses.
    QCOMPARE(QAccessible::queryAccessibleInterface(status)->text(QAccessible::Name),
             advice + u"（Google 翻译）"_s);

    // The line's ink reaches close to the service's name, and stops before the text area's end.
    const QImage drawn = status->viewport()->grab().toImage();
    int rightmostInk = -1;
    for (int x = 0; x < drawn.width(); ++x) {
        for (int y = 0; y < drawn.height(); ++y) {
            // Ink is any pixel more than 64 grey levels darker than the ground; qGray(184, 219,
            // 250) is 211, so pixels below 147 count.
            if (qGray(drawn.pixel(x, y)) < qGray(kStatusGround.rgb()) - 64) {
                rightmostInk = x;
            }
        }
    }
    // The rightmost ink must fall strictly between 24 and 3 pixels from the viewport's right edge.
    QVERIFY2(rightmostInk > drawn.width() - 24 && rightmostInk < drawn.width() - 3,
             qPrintable(u"ink up to %1 of %2"_s.arg(rightmostInk).arg(drawn.width())));
}

// Widgets need a full application object, unlike the GUI-less keyed-services test.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
