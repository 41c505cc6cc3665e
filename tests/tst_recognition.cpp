/*
 * Checks text recognition end to end. Pictures of known sample text are rendered, prepared and
 * read by TextRecognizer, and the text read is scored character by character against the sample.
 * Separate cases check how JoinedCjkText joins recognized lines, and how PreparedForRecognition
 * turns pictures into light-ground grayscale at a readable size. Two cases copy installed
 * Tesseract data into temporary folders. There a recognizer finds only some languages' data, or
 * finds it under a folder name with Chinese, Japanese and a space. The recognizer kept in the test
 * object is built with no folder given.
 */
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include "common/DataPlaces.h"
#include "ocr/TextRecognition.h"
#include "support/TextPictures.h"

using namespace quorvane;
using namespace Qt::StringLiterals;

// Registers Sample with the meta-type system so QTest data columns can hold it and QFETCH can take
// it out again.
Q_DECLARE_METATYPE(text_pictures::Sample)

namespace {

// What a message about a language's missing data tells the user to do: install the Debian
// package that holds it; on Windows, whose package holds them all, install Quorvane again.
QString AdviceFor([[maybe_unused]] const QString &package) {
#ifdef Q_OS_WIN
    return u"请重新安装 Quorvane。"_s;
#else
    // The package name fills %1, so the tests look for the exact sentence the recognizer is
    // expected to build for that package.
    return u"请安装软件包 %1。"_s.arg(package);
#endif
}

}  // namespace

// Text read off pictures with Tesseract's Japanese and Chinese data, and made fit to translate.
class TestRecognition : public QObject {
    Q_OBJECT

private slots:
    void textIsJoinedAsAPersonWouldTypeIt_data();
    void textIsJoinedAsAPersonWouldTypeIt();
    void picturesArePreparedDarkOnLightAndLargeEnough();
    void renderedTextIsReadRight_data();
    void renderedTextIsReadRight();
    void missingLanguageDataNamesItsPackage();
    void dataIsFoundInAFolderOfAnyName();

private:
    // Shared by every row of renderedTextIsReadRight; the two data tests build their own
    // recognizers on folders they fill themselves.
    TextRecognizer mRecognizer;
};

void TestRecognition::textIsJoinedAsAPersonWouldTypeIt_data() {
    QTest::addColumn<QString>("recognized");
    QTest::addColumn<QString>("joined");
    QTest::newRow("spaces between CJK characters")
        << u"今日 は 良い 天気 。\n"_s << u"今日は良い天気。"_s;
    QTest::newRow("line breaks inside a CJK paragraph")
        << u"駅の近くに新しい\n本屋ができました。\n"_s << u"駅の近くに新しい本屋ができました。"_s;
    // A blank line between paragraphs becomes a single line break, and the trailing break is
    // dropped.
    QTest::newRow("paragraph breaks stay")
        << u"第一段。\n\n第二段。\n"_s << u"第一段。\n第二段。"_s;
    QTest::newRow("Latin words keep their spaces and lines join with one")
        << u"Hello world\nagain\n"_s << u"Hello world again"_s;
    // Spaces go only between CJK characters: "6 は" keeps its space because the 6 is not CJK, while
    // "は 便利" loses it.
    QTest::newRow("between Latin and CJK a space stays") << u"Qt 6 は 便利\n"_s << u"Qt 6 は便利"_s;
    QTest::newRow("full-width punctuation and kana marks")
        << u"「 コーヒー 」 、 ください ！"_s << u"「コーヒー」、ください！"_s;
    // 𠮷 is two QChars in UTF-16, so telling it is CJK takes its whole code point, not either half.
    QTest::newRow("characters beyond the BMP") << u"𠮷 野 家"_s << u"𠮷野家"_s;
    // Text of only spaces and breaks joins to an empty string.
    QTest::newRow("nothing but white space") << u" \n\n \n"_s << QString();
}

void TestRecognition::textIsJoinedAsAPersonWouldTypeIt() {
    QFETCH(QString, recognized);
    QFETCH(QString, joined);
    QCOMPARE(JoinedCjkText(recognized), joined);
}

void TestRecognition::picturesArePreparedDarkOnLightAndLargeEnough() {
    // Relies on the last sample being light text on a dark ground; the QVERIFY below guards that
    // assumption.
    const text_pictures::Sample sample = text_pictures::Samples().back();
    QVERIFY(sample.lightOnDark);
    const QImage small = text_pictures::Render(sample, 12);
    const QImage prepared = PreparedForRecognition(small, false);
    QCOMPARE(prepared.format(), QImage::Format_Grayscale8);
    QVERIFY(prepared.pixelColor(0, 0).lightness() > 200);  // the ground, now light
    // A 12 px render must come back at least twice as wide, so small text is scaled up, while a 40
    // px render keeps its size.
    QVERIFY(prepared.width() >= 2 * small.width());
    const QImage large = text_pictures::Render(sample, 40);
    QCOMPARE(PreparedForRecognition(large, false).size(), large.size());
    // A blank picture has no text to size.
    QImage blank(100, 40, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QCOMPARE(PreparedForRecognition(blank, false).size(), blank.size());
}

void TestRecognition::renderedTextIsReadRight_data() {
    QTest::addColumn<text_pictures::Sample>("sample");
    QTest::addColumn<int>("pixelSize");
    for (const text_pictures::Sample &sample : text_pictures::Samples()) {
        // Every sample is rendered at four sizes, giving rows named like "name, 20 px".
        for (const int size : {14, 20, 24, 32}) {
            QTest::addRow("%s, %d px", sample.name, size) << sample << size;
        }
    }
}

// Clean renders of 20 px and more: at least 95 % of characters right. Smaller ones are reported.
void TestRecognition::renderedTextIsReadRight() {
    QFETCH(text_pictures::Sample, sample);
    QFETCH(int, pixelSize);
    const QImage picture = text_pictures::Render(sample, pixelSize);
    // The picture's shape alone decides between vertical and horizontal reading, and it must agree
    // with the sample's vertical flag.
    QCOMPARE(IsVerticalArea(picture.size()), sample.vertical);
    const RecognizedText read = mRecognizer.Read(picture);
    QCOMPARE(read.error, QString());
    const double accuracy = text_pictures::CharacterAccuracy(sample.text, read.text);
    // Every row prints its accuracy and text, so the 14 px results can be seen although they are
    // not checked.
    qInfo("%s, %d px: %.1f %% of characters right: %s", sample.name, pixelSize, 100 * accuracy,
          qPrintable(read.text));
    if (pixelSize >= 20) {
        QVERIFY2(accuracy >= 0.95, qPrintable(read.text));
    }
}

void TestRecognition::missingLanguageDataNamesItsPackage() {
    // Only the horizontal Japanese data is copied here. Reading the first sample then fails for
    // want of chi_sim data, and reading sample 2 fails for want of jpn_vert data.
    QTemporaryDir data;
    const QString installed =
        OtherProjectData(u"/usr/share/tesseract-ocr/5/tessdata"_s, u"tessdata"_s);
    QVERIFY(QFile::copy(installed + u"/jpn.traineddata"_s, data.filePath(u"jpn.traineddata"_s)));
    TextRecognizer recognizer(data.path());
    const text_pictures::Sample sample = text_pictures::Samples().front();
    const RecognizedText horizontal = recognizer.Read(text_pictures::Render(sample, 24));
    // A read that fails for missing data gives no text, only the error.
    QCOMPARE(horizontal.text, QString());
    QVERIFY2(horizontal.error.contains(u"chi_sim.traineddata"_s) &&
                 horizontal.error.contains(AdviceFor(u"tesseract-ocr-chi-sim"_s)),
             qPrintable(horizontal.error));
    const RecognizedText vertical =
        recognizer.Read(text_pictures::Render(text_pictures::Samples()[2], 24));
    QVERIFY2(vertical.error.contains(u"jpn_vert.traineddata"_s) &&
                 vertical.error.contains(AdviceFor(u"tesseract-ocr-jpn-vert"_s)),
             qPrintable(vertical.error));
}

// A folder named in Chinese and Japanese with a space, which Windows' 8-bit code pages other
// than those languages' own cannot spell.
void TestRecognition::dataIsFoundInAFolderOfAnyName() {
    QTemporaryDir data;
    // Only jpn_vert data is copied into this folder, which is enough for the vertical sample 2.
    const QString folder = data.filePath(u"识别 データ"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString installed =
        OtherProjectData(u"/usr/share/tesseract-ocr/5/tessdata"_s, u"tessdata"_s);
    QVERIFY(
        QFile::copy(installed + u"/jpn_vert.traineddata"_s, folder + u"/jpn_vert.traineddata"_s));
    TextRecognizer recognizer(folder);
    const text_pictures::Sample vertical = text_pictures::Samples()[2];
    QVERIFY(vertical.vertical);
    const RecognizedText read = recognizer.Read(text_pictures::Render(vertical, 24));
    // An empty error shows the recognizer opened the data under this path.
    QCOMPARE(read.error, QString());
    QVERIFY2(text_pictures::CharacterAccuracy(vertical.text, read.text) >= 0.95,
             qPrintable(read.text));
}

// Builds the application object and runs each private slot, with the _data slots feeding rows to
// their tests.
QTEST_MAIN(TestRecognition)
#include "tst_recognition.moc"
