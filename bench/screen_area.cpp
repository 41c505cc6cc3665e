// A screen area read and put into the window: for an 800 x 300 area of Japanese text, the time
// from the release of the drag to the text in the input box, at the first use (the engine loads)
// and after it (goal: under 1.5 s, first use included); then, for each row of the recognition
// table, the characters read right and the time of one reading. Runs headless:
// QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTest>
#include <QTextEdit>
#include <cstdio>

#include "ocr/TextRecognition.h"
#include "support/LoopbackServer.h"
#include "support/ServiceStandIns.h"
#include "support/TextPictures.h"
#include "support/WindowDriver.h"
#include "ui/ScreenArea.h"
#include "ui/frmMain.h"

using namespace Qt::StringLiterals;

namespace {

// The table's Japanese sample on a screen, in an area of 800 x 300.
QImage Screen() {
    QImage screen(1280, 800, QImage::Format_RGB32);
    screen.fill(Qt::white);
    QPainter(&screen).drawImage(240, 250, text_pictures::Render(text_pictures::Samples()[0], 24));
    return screen;
}

// Milliseconds from the release of a drag over the area to its text in the input box.
double ReleaseToInputBox(quorvane::frmMain &window, quorvane::ScreenAreaReader &reader) {
    auto *input = window_driver::Control<QTextEdit>(&window, u"txtTop"_s);
    input->clear();
    reader.Start();
    QWidget *overlay = nullptr;
    for (QWidget *shown : QApplication::topLevelWidgets()) {
        if (qobject_cast<quorvane::ScreenAreaOverlay *>(shown) && shown->isVisible()) {
            overlay = shown;
        }
    }
    QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(240, 250));
    QElapsedTimer clock;
    clock.start();
    QTest::mouseRelease(overlay, Qt::LeftButton, {}, QPoint(1040, 550));
    while (input->toPlainText().isEmpty()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    LoopbackServer service(
        LoopbackServer::sending(LoopbackServer::response(200, stand_in::ClassicPage(u"译文"_s))));
    quorvane::frmMain window(quorvane::ServiceChain{stand_in::Classic(service.root())});
    window.show();
    const QImage screen = Screen();
    quorvane::ScreenAreaReader reader([&screen] {
        return quorvane::ScreenPictures{{{QRect(0, 0, 1280, 800), screen}}, {}};
    });
    QObject::connect(
        &reader, &quorvane::ScreenAreaReader::textRead, &window,
        [&window](const QString &read) { window.requests().TranslateGivenText(read); });
    std::printf("800 x 300 area, release to input box: first use %.0f ms",
                ReleaseToInputBox(window, reader));
    std::printf(", then %.0f ms\n", ReleaseToInputBox(window, reader));

    quorvane::TextRecognizer recognizer;
    for (const text_pictures::Sample &sample : text_pictures::Samples()) {
        for (const int size : {14, 20, 24, 32}) {
            const QImage picture = text_pictures::Render(sample, size);
            recognizer.Read(picture);  // the engine loaded
            QElapsedTimer clock;
            clock.start();
            const quorvane::RecognizedText read = recognizer.Read(picture);
            std::printf("%-20s %2d px: %5.1f %% right, %4lld ms\n", sample.name, size,
                        100 * text_pictures::CharacterAccuracy(sample.text, read.text),
                        clock.elapsed());
        }
    }
    return 0;
}
