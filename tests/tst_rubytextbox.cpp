/*
 * Tests RubyTextBox, a text edit that draws readings above pieces of its plain text, and
 * BoxReadings, which asks an annotation function for those readings as the text changes. Most
 * tests show text with readings from KnownWords. They then compare placedReadings() with where the
 * document layout puts the pieces (PieceRect, PartOnItsLine) and with ink found in a grab of the
 * viewport. Others check that showing readings, zooming and changing the font leave the undo
 * history and textChanged alone, and that an edit keeps only the readings it does not touch. The
 * rest check that BoxReadings calls its function off the GUI thread, drops results for older text
 * and reports failures. Each test gets a fresh, shown box from init.
 */
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QThread>

#include "support/TextPictures.h"
#include "ui/BoxReadings.h"
#include "ui/RubyTextBox.h"
#include "ui/WindowFont.h"

using namespace quorvane;
using namespace Qt::StringLiterals;
using text_pictures::InkBounds;

namespace {

// A stand-in for the dictionaries: the longest known word at each place gets its reading, and
// everything else none.
Annotation KnownWords(const QString &text, TextLanguage) {
    // Known words are at most three characters long, which is why the loop below tries lengths 3,
    // 2 and 1 at each place.
    static const QMap<QString, QString> words{
        {u"今日"_s, u"きょう"_s},     {u"晴"_s, u"は"_s},
        {u"我"_s, u"wǒ"_s},           {u"在"_s, u"zài"_s},
        {u"银行"_s, u"yín háng"_s},   {u"工作"_s, u"gōng zuò"_s},
        {u"重"_s, u"zhòng"_s},        {u"窗"_s, u"chuāng"_s},
        {u"双"_s, u"shuāng"_s},       {u"庄"_s, u"zhuāng"_s},
        {u"床"_s, u"chuáng"_s},       {u"光"_s, u"guāng"_s},
        {u"食"_s, u"た"_s},           {u"取"_s, u"と"_s},
        {u"消"_s, u"け"_s},           {u"直"_s, u"ちょく"_s},
        {u"骨"_s, u"こつ"_s},         {u"角"_s, u"かく"_s},
        {u"写"_s, u"しゃ"_s},         {u"一日中"_s, u"いちにちじゅう"_s},
        {u"雨"_s, u"あめ"_s},         {u"降"_s, u"ふ"_s},
        {u"明後日"_s, u"あさって"_s}, {u"三匹"_s, u"さんびき"_s},
        {u"猫"_s, u"ねこ"_s},         {u"所以"_s, u"suǒ yǐ"_s},
        {u"感冒"_s, u"gǎn mào"_s},    {u"下雨"_s, u"xià yǔ"_s}};
    Annotation annotation;
    // Greedy longest match. For 今日は, the piece 今日 matches at length 2 and gets きょう, then は matches
    // nothing and becomes its own segment with an empty reading.
    for (int at = 0; at < text.size();) {
        int length = 3;
        while (length > 0 && !words.contains(text.mid(at, length))) {
            --length;
        }
        // An unknown character is taken as a piece of length 1, so the loop always moves forward.
        const QString piece = text.mid(at, std::max(length, 1));
        annotation.segments.append({piece, words.value(piece)});
        at += piece.size();
    }
    return annotation;
}

// The rectangle the characters [start, end) of a one-line piece take in the viewport.
QRect PieceRect(const QTextEdit &box, int start, int end) {
    QTextCursor cursor(box.document());
    cursor.setPosition(start);
    // The cursor rects at the start and at the end are united. For a one-line piece this spans its
    // cells from left to right, as tall as the line. With start equal to end it is the caret's
    // rect alone, which gives a character's line.
    const QRect first = box.cursorRect(cursor);
    cursor.setPosition(end);
    return first.united(box.cursorRect(cursor));
}

// Keys typed one by one, as an input method hands them over.
void Type(QWidget *box, const QString &text) {
    for (const QChar character : text) {
        // Key_unknown carries no key code, so the edit takes only the event's text and inserts it.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(box, &key);
    }
}

bool HasInk(const QImage &picture, const QRect &area, const QColor &ground) {
    // Ink counts as present exactly when InkBounds returns a valid rectangle.
    return InkBounds(picture, area, ground).isValid();
}

// The part of the piece [start, end) on the line where it starts, in the viewport of a box not
// scrolled (its cell), and where the part ends.
std::pair<QRectF, int> PartOnItsLine(const QTextEdit &box, int start, int end) {
    const QTextBlock block = box.document()->findBlock(start);
    // Positions inside a block's layout are relative to the block, hence each subtraction of
    // block.position().
    const QTextLine line = block.layout()->lineForTextPosition(start - block.position());
    // The part stops at the line's last character. For a block at 0 whose first line holds
    // characters 0–9, a word 8–11 gives partEnd 10, and the caller asks again from 10 on the next
    // line.
    const int partEnd = std::min(end, block.position() + line.textStart() + line.textLength());
    const qreal left = line.cursorToX(start - block.position());
    const qreal right = line.cursorToX(partEnd - block.position());
    // Line coordinates are relative to the block; adding the block's top-left in document
    // coordinates gives viewport coordinates while nothing is scrolled.
    const QPointF origin = box.document()->documentLayout()->blockBoundingRect(block).topLeft();
    return {{origin + QPointF(left, line.y()), QSizeF(right - left, line.height())}, partEnd};
}

}  // namespace

class TestRubyTextBox : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void readingsStandAboveTheirPieces_data();
    void readingsStandAboveTheirPieces();
    void readingsAreDrawnWhereTheyStand();
    void everyToneMarkIsDrawn_data();
    void everyToneMarkIsDrawn();
    void readingsStayOverTheirWordsOnEveryLine_data();
    void readingsStayOverTheirWordsOnEveryLine();
    void pinyinStaysOverItsWords();
    void readingsStayApartAndInsideTheBox_data();
    void readingsStayApartAndInsideTheBox();
    void aTextPutInWholeGetsItsRoomAgain();
    void aLongTextPlacesOnlyTheReadingsInView();
    void textStaysPlainAndEditable();
    void showingTheReadingsIsNoEdit();
    void aChangeOfLanguageKeepsTheUndoHistory();
    void anUndoAfterAPasteBringsTheTextBack();
    void turningTheReadingsOnAndOffKeepsTheUndoHistory();
    void theReadingsGrowWithTheZoom();
    void theWheelWithCtrlAsksForAZoom();
    void anEditDropsOnlyTheReadingsItTouches();
    void readingsOfAnotherTextAreNotTaken();
    void copyReadingsGivesTheFlashCardForm();
    void readingsFollowTypingOffTheGuiThread();
    void anAnnotationOfAnOlderTextIsDropped();
    void aFailingDictionarySaysSoAndLeavesTheTextAlone();
    void anEmptyBoxAsksForNoReadings();
    void theJapaneseDictionaryReadsWhatIsTyped();

private:
    // Sets the language's font and the readings' width rule, puts the text in, shows the readings,
    // then sets KnownWords' readings for that same text.
    void Show(const QString &text, TextLanguage language = TextLanguage::Japanese);

    // Rebuilt by init before each test function and destroyed by cleanup after it, so no test sees
    // another's text, zoom or history.
    std::unique_ptr<RubyTextBox> mBox;
};

void TestRubyTextBox::init() {
    mBox = std::make_unique<RubyTextBox>();
    mBox->setFont(LanguageFont(TextLanguage::Japanese, WindowFont()));
    // Rich text is refused, so pasted content arrives as plain text.
    mBox->setAcceptRichText(false);
    mBox->resize(785, 177);
    mBox->show();
    // Grabs of the viewport hold drawn pixels only once the window is exposed, so every test waits
    // for that first.
    QVERIFY(QTest::qWaitForWindowExposed(mBox.get()));
}

void TestRubyTextBox::cleanup() {
    mBox.reset();
}

void TestRubyTextBox::Show(const QString &text, TextLanguage language) {
    mBox->setFont(LanguageFont(language, WindowFont()));
    // Wider readings are turned on only for Chinese, whose pinyin is wider than its characters.
    mBox->setReadingsWiderThanText(language == TextLanguage::Chinese);
    mBox->setPlainText(text);
    // The readings are given the text the document holds; readingsOfAnotherTextAreNotTaken shows
    // that a different text gets nothing placed.
    mBox->setReadingsShown(true);
    mBox->setReadings(text, KnownWords(text, TextLanguage::Japanese).segments);
}

void TestRubyTextBox::readingsStandAboveTheirPieces_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("starts");  // of the pieces that have readings, in order
    QTest::addColumn<QList<int>>("ends");
    // In 今日は晴れです。 the piece 今日 spans 0–2 and 晴 spans 3–4; the other characters have no reading and
    // so no entry.
    QTest::newRow("first line") << u"今日は晴れです。"_s << QList{0, 3} << QList{2, 4};
    // The x and the newline take positions 0 and 1, so 食 in the second paragraph spans 2–3.
    QTest::newRow("second paragraph") << u"x\n食べる"_s << QList{2} << QList{3};
    // 取 and 消 get readings, and the kana between them get none.
    QTest::newRow("okurigana between") << u"取り消し"_s << QList{0, 2} << QList{1, 3};
}

// Each reading stands over the middle of its piece's glyphs as drawn, above the line's glyphs and
// below the line before it.
void TestRubyTextBox::readingsStandAboveTheirPieces() {
    QFETCH(QString, text);
    QFETCH(QList<int>, starts);
    QFETCH(QList<int>, ends);
    Show(text);
    mBox->moveCursor(QTextCursor::End);  // its line is no glyph
    const QImage shown = mBox->viewport()->grab().toImage();
    const QList<PlacedReading> placed = mBox->placedReadings();
    // placedReadings lists one entry per piece with a reading, in text order, so index i pairs
    // with the i-th start.
    QCOMPARE(placed.size(), starts.size());
    for (int i = 0; i < placed.size(); ++i) {
        const QRect piece = PieceRect(*mBox, starts[i], ends[i]);
        const QRectF reading = placed[i].place;
        QVERIFY2(reading.bottom() <= piece.top(), qPrintable(placed[i].reading));
        const QRect glyphs = InkBounds(shown, piece, mBox->palette().color(QPalette::Base));
        // 1.5 px of slack covers rounding between whole glyph pixels and the reading's fractional
        // rectangle.
        QVERIFY2(qAbs(reading.center().x() - QRectF(glyphs).center().x()) <= 1.5,
                 qPrintable(u"%1 %2"_s.arg(reading.center().x()).arg(QRectF(glyphs).center().x())));
        QVERIFY(reading.top() >= 0);
        if (starts[i] > 0) {
            // A zero-width PieceRect of the character before finds its line. If that character
            // sits on an earlier line, the reading must start below it, so readings never overlap
            // the line above.
            const QRect before = PieceRect(*mBox, starts[i] - 1, starts[i] - 1);
            QVERIFY(before.top() == piece.top() || reading.top() >= before.bottom());
        }
    }
}

void TestRubyTextBox::readingsAreDrawnWhereTheyStand() {
    Show(u"今日は晴れです。"_s);
    const QImage shown = mBox->viewport()->grab().toImage();
    const QColor ground = mBox->palette().color(QPalette::Base);
    for (const PlacedReading &reading : mBox->placedReadings()) {
        QVERIFY(HasInk(shown, reading.place.toRect(), ground));
    }
    const QRect firstReading = mBox->placedReadings().first().place.toRect();
    // Setting no segments for the same text must also clear what is drawn: the first reading's
    // place is blank afterwards.
    mBox->setReadings(mBox->text(), {});
    QVERIFY(!HasInk(mBox->viewport()->grab().toImage(), firstReading, ground));
}

void TestRubyTextBox::everyToneMarkIsDrawn_data() {
    QTest::addColumn<QString>("vowel");
    // Every pinyin vowel with a tone mark, and ü with and without one, each in a row named by the
    // vowel.
    for (const QChar vowel : u"āáǎàēéěèīíǐìōóǒòūúǔùüǖǘǚǜ"_s) {
        QTest::newRow(QString(vowel).toUtf8()) << QString(vowel);
    }
}

// Some faces hold glyphs for the marked vowels that draw nothing (WenQuanYi Micro Hei's ǎ ǐ ǒ ǔ):
// the window's Chinese box draws each with ink.
void TestRubyTextBox::everyToneMarkIsDrawn() {
    QFETCH(QString, vowel);
    mBox->setFont(LanguageFont(TextLanguage::Chinese, WindowFont()));
    mBox->setReadingsWiderThanText(true);
    mBox->setPlainText(u"我"_s);
    mBox->setReadingsShown(true);
    // One segment covering 我, with the vowel alone as its reading.
    mBox->setReadings(u"我"_s, {{u"我"_s, vowel}});
    QCOMPARE(mBox->placedReadings().size(), 1);
    const QImage shown = mBox->viewport()->grab().toImage();
    QVERIFY(HasInk(shown, mBox->placedReadings().first().place.toRect(),
                   mBox->palette().color(QPalette::Base)));
}

void TestRubyTextBox::readingsStayOverTheirWordsOnEveryLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<int>("zoom");
    // Repeated three times so each paragraph wraps in the narrow box of the test and gives at
    // least three lines.
    const QString japanese = u"直骨角写。一日中雨が降った。明後日、三匹の猫。"_s.repeated(3);
    const QString chinese = u"所以感冒。我在银行工作，下雨。"_s.repeated(3);
    QTest::newRow("furigana") << japanese << false << 100;
    QTest::newRow("furigana at 300 %") << japanese << false << 300;
    QTest::newRow("pinyin") << chinese << true << 100;
    QTest::newRow("pinyin at 200 %") << chinese << true << 200;
}

// Each reading stands over the middle of its word's cell, on every line of a paragraph that
// wraps; above a character without a reading (kana, punctuation) there is no ink.
void TestRubyTextBox::readingsStayOverTheirWordsOnEveryLine() {
    QFETCH(QString, text);
    QFETCH(bool, chinese);
    QFETCH(int, zoom);
    const TextLanguage language = chinese ? TextLanguage::Chinese : TextLanguage::Japanese;
    // 320 px wide, so the paragraphs wrap, and tall enough to show several lines.
    mBox->resize(320, 400);
    mBox->setZoom(zoom);
    Show(text, language);
    const QList<PlacedReading> placed = mBox->placedReadings();
    const QImage shown = mBox->viewport()->grab().toImage();
    const QColor ground = mBox->palette().color(QPalette::Base);
    const QFontMetricsF characters(mBox->document()->defaultFont());
    // Tops of the lines holding a checked reading; at least three distinct ones must be seen.
    QSet<int> lines;
    int index = 0;
    int at = 0;
    // Segments come in text order, so at is each segment's start and index walks placedReadings in
    // the same order.
    for (const ReadingSegment &segment : KnownWords(text, language).segments) {
        const int end = at + int(segment.text.size());
        // A word that a line's end breaks has a reading over its part on each line.
        for (int part = at; part < end;) {
            const auto [cell, partEnd] = PartOnItsLine(*mBox, part, end);
            // Readings are placed only near the view, so a part below the viewport's bottom is not
            // checked, and neither is the rest of this word.
            if (cell.bottom() > mBox->viewport()->height()) {
                break;
            }
            if (!segment.reading.isEmpty()) {
                QVERIFY2(index < placed.size(), qPrintable(segment.text));
                // A word broken over two lines uses one placed reading per part, so index moves on
                // once per part.
                const QRectF reading = placed.at(index++).place;
                QVERIFY2(
                    reading.center().x() >= cell.left() && reading.center().x() <= cell.right(),
                    qPrintable(segment.text));
                QVERIFY2(reading.bottom() <= cell.top(), qPrintable(segment.text));
                lines.insert(int(cell.top()));
            } else {
                // The middle half of the character's glyph, and the readings' band above it.
                const qreal advance = characters.horizontalAdvance(segment.text.front());
                // Needs placed to be non-empty; both texts start with a known word. For an advance
                // of 20 px the area starts 5 px into the cell and is 10 px wide. It runs from one
                // reading's height above the cell's top to one pixel short of it.
                const QRect above(int(cell.left() + advance / 4),
                                  int(cell.top() - placed[0].place.height()), int(advance / 2),
                                  int(placed[0].place.height()) - 1);
                QVERIFY2(!HasInk(shown, above, ground), qPrintable(segment.text));
            }
            part = partEnd;
        }
        at = end;
    }
    QVERIFY(lines.size() >= 3);
}

// Pinyin is wider than its characters: the readings of a line of words each stay over their word.
void TestRubyTextBox::pinyinStaysOverItsWords() {
    const QString text = u"我在银行工作。"_s.repeated(3);
    Show(text, TextLanguage::Chinese);
    const QList<PlacedReading> placed = mBox->placedReadings();
    int at = 0;
    int index = 0;
    for (const ReadingSegment &segment : KnownWords(text, TextLanguage::Chinese).segments) {
        if (!segment.reading.isEmpty()) {
            // The piece is the word's whole span; even though pinyin is wider, the reading's
            // middle must lie strictly inside it after readings are spread apart.
            const QRect piece = PieceRect(*mBox, at, at + int(segment.text.size()));
            const qreal middle = placed.at(index++).place.center().x();
            QVERIFY2(middle > piece.left() && middle < piece.right(), qPrintable(segment.text));
        }
        at += segment.text.size();
    }
    // Every placed reading was matched to a known word, so none stands over text without a
    // reading.
    QCOMPARE(index, placed.size());
}

void TestRubyTextBox::readingsStayApartAndInsideTheBox_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    // Twelve repeats fill several lines with readings wider than their characters.
    QTest::newRow("pinyin wider than its characters") << u"我在银行工作。"_s.repeated(12) << 785;
    QTest::newRow("a line of long syllables") << u"窗双庄床光"_s.repeated(20) << 785;
    // 40 px is less than one reading's width, yet each reading must still lie inside the viewport
    // and apart from the others.
    QTest::newRow("a box narrower than one reading") << u"窗双庄"_s << 40;
    // 63 full stops put 重 far along the line, where its reading may need to shift left to stay
    // inside the viewport.
    QTest::newRow("at the right edge") << u"。"_s.repeated(63) + u"重"_s << 785;
}

void TestRubyTextBox::readingsStayApartAndInsideTheBox() {
    QFETCH(QString, text);
    QFETCH(int, width);
    mBox->resize(width, 177);
    Show(text, TextLanguage::Chinese);
    const QList<PlacedReading> placed = mBox->placedReadings();
    QVERIFY(!placed.isEmpty());
    // Inside but for rounding.
    const QRectF inside = QRectF(mBox->viewport()->rect()).adjusted(-0.01, 0, 0.01, 0);
    for (int i = 0; i < placed.size(); ++i) {
        QVERIFY2(
            placed[i].place.left() >= inside.left() && placed[i].place.right() <= inside.right(),
            qPrintable(placed[i].reading));
        for (int j = i + 1; j < placed.size(); ++j) {
            // Pairwise check: no two placed readings overlap, whatever lines they are on.
            QVERIFY2(!placed[i].place.intersects(placed[j].place),
                     qPrintable(placed[i].reading + u' ' + placed[j].reading));
        }
    }
}

// A translation replaces the whole text while the readings are shown.
void TestRubyTextBox::aTextPutInWholeGetsItsRoomAgain() {
    mBox->setReadingsShown(true);
    const QString text = u"x\n今日は"_s;
    mBox->setPlainText(text);
    mBox->setReadings(text, KnownWords(text, TextLanguage::Japanese).segments);
    // QTRY_VERIFY waits, since the room above the second paragraph can come after setPlainText.
    // The reading of 今日 must lie below the x line and above 今日.
    QTRY_VERIFY(mBox->placedReadings().first().place.top() >= PieceRect(*mBox, 0, 1).bottom());
    QVERIFY(mBox->placedReadings().first().place.bottom() <= PieceRect(*mBox, 2, 4).top());
}

void TestRubyTextBox::aLongTextPlacesOnlyTheReadingsInView() {
    const QString text = u"今日は晴れです。\n"_s.repeated(10000);
    Show(text);
    mBox->verticalScrollBar()->setValue(mBox->verticalScrollBar()->maximum() / 2);
    const QList<PlacedReading> placed = mBox->placedReadings();
    QVERIFY(!placed.isEmpty());
    // Only readings near the view are placed: far fewer than the 20000 in the whole text, two per
    // line.
    QVERIFY(placed.size() < 100);
    for (const PlacedReading &reading : placed) {
        // A reading may reach up to 20 px above the viewport, but none lies wholly above or below
        // it.
        QVERIFY(reading.place.bottom() > -20 && reading.place.top() < mBox->viewport()->height());
    }
    // Neighbouring pieces without a reading merge, leaving four segments per line: 今日, は, 晴 and
    // the rest of the line with its newline, 40000 in all.
    QCOMPARE(mBox->readingSegments().size(), 40000);
}

void TestRubyTextBox::textStaysPlainAndEditable() {
    Show(u"今日は晴れです。"_s);
    mBox->setFocus();
    mBox->moveCursor(QTextCursor::End);
    // Typing at the end adds only the typed characters; the readings add nothing to the text.
    QTest::keyClicks(mBox.get(), u"abc"_s);
    QCOMPARE(mBox->toPlainText(), u"今日は晴れです。abc"_s);
    mBox->undo();
    QCOMPARE(mBox->toPlainText(), u"今日は晴れです。"_s);
    mBox->selectAll();
    mBox->copy();
    // Copying a full selection gives only the text, without readings.
    QCOMPARE(QGuiApplication::clipboard()->text(), u"今日は晴れです。"_s);
}

// Showing or hiding the readings changes no text: no textChanged, which would cancel a
// translation.
void TestRubyTextBox::showingTheReadingsIsNoEdit() {
    mBox->setPlainText(u"今日は晴れです。"_s);
    QSignalSpy changed(mBox.get(), &QTextEdit::textChanged);
    mBox->setReadingsWiderThanText(true);
    mBox->setReadingsShown(true);
    mBox->setReadingsShown(false);
    QCOMPARE(changed.count(), 0);
    // setPlainText clears the undo history, so any undo step now could only come from showing the
    // readings.
    QVERIFY(!mBox->document()->isUndoAvailable());
}

// The input box changes its face with each press of a direction: here the Chinese and Japanese
// faces that the set-up installs, whose lines differ in height.
void TestRubyTextBox::aChangeOfLanguageKeepsTheUndoHistory() {
    mBox->setReadingsShown(true);
    mBox->setFocus();
    Type(mBox.get(), u"今日"_s);
    for (const QString &family : {u"WenQuanYi Micro Hei"_s, u"IPAexGothic"_s}) {
        QFont face = WindowFont();
        face.setFamilies({family});
        mBox->setFont(face);
        // Each face change must leave the typed text's undo steps in place.
        QVERIFY2(mBox->document()->isUndoAvailable(), qPrintable(family));
    }
    mBox->undo();
    // The typed characters may form one undo step or two; either way undo must remove at least
    // one.
    QVERIFY(mBox->toPlainText().size() < 2);
}

// Select all, paste paragraphs, wait for their readings, undo: the text typed before is back, and
// redo brings the paste back. The pasted paragraphs have room for their readings.
void TestRubyTextBox::anUndoAfterAPasteBringsTheTextBack() {
    // BoxReadings gets KnownWords as its annotation function and fetches readings as the box's
    // text changes.
    BoxReadings readings(*mBox, KnownWords);
    readings.setShown(true);
    mBox->setFocus();
    Type(mBox.get(), u"今日は"_s);
    // QTRY waits because the annotation finishes later, off the GUI thread.
    QTRY_COMPARE(mBox->placedReadings().size(), 1);
    const QString pasted = u"晴れ\n食べる\n取り消し"_s;
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(mBox.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(mBox.get(), Qt::Key_V, Qt::ControlModifier);
    QTRY_COMPARE(mBox->placedReadings().size(), 4);
    // In 晴れ\n食べる\n取り消し the pieces with readings start at 0, 3, 7 and 9.
    const QList<int> starts{0, 3, 7, 9};  // 晴 食 取 消
    for (int i = 0; i < starts.size(); ++i) {
        QVERIFY(mBox->placedReadings()[i].place.bottom() <=
                PieceRect(*mBox, starts[i], starts[i] + 1).top());
    }
    // One Ctrl+Z undoes the paste that replaced the selection, bringing back the typed text in a
    // single step.
    QTest::keyClick(mBox.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(mBox->text(), u"今日は"_s);
    QTest::keyClick(mBox.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(mBox->text(), pasted);
}

// Readings shown and hidden, cells widened for them and a zoom are no steps of the history.
void TestRubyTextBox::turningTheReadingsOnAndOffKeepsTheUndoHistory() {
    mBox->setFocus();
    Type(mBox.get(), u"今日"_s);
    mBox->setReadingsWiderThanText(true);
    mBox->setReadingsShown(true);
    mBox->setReadings(mBox->text(), KnownWords(mBox->text(), TextLanguage::Japanese).segments);
    mBox->setZoom(200);
    mBox->setReadingsShown(false);
    mBox->setReadingsShown(true);
    QVERIFY(mBox->document()->isUndoAvailable());
    mBox->undo();
    // A single undo empties the box, so neither readings, wider cells nor zoom added steps of
    // their own.
    QCOMPARE(mBox->text(), QString());
    mBox->redo();
    QCOMPARE(mBox->text(), u"今日"_s);
}

// The readings are two thirds of the text's size and follow its zoom, yet never smaller than
// 9 pixels.
void TestRubyTextBox::theReadingsGrowWithTheZoom() {
    QMap<int, qreal> heights;
    for (const int zoom : {75, 100, 300}) {
        mBox->setZoom(zoom);
        Show(u"今日"_s);
        QVERIFY(QFontInfo(mBox->readingFont()).pixelSize() >= 9);
        const QImage shown = mBox->viewport()->grab().toImage();
        const QRect text =
            InkBounds(shown, PieceRect(*mBox, 0, 2), mBox->palette().color(QPalette::Base));
        heights[zoom] = mBox->placedReadings().first().place.height();
        // Readings stay under 1.2 times the ink height of the text they annotate.
        QVERIFY(heights[zoom] < text.height() * 1.2);
    }
    // At 300 % the readings are more than twice their height at 100 %, so they follow the zoom and
    // are not held at one size.
    QVERIFY(heights[300] > 2 * heights[100]);
}

// Ctrl with the wheel asks for a larger or smaller text; the wheel alone scrolls.
void TestRubyTextBox::theWheelWithCtrlAsksForAZoom() {
    mBox->setPlainText(u"今日は晴れです。\n"_s.repeated(50));
    QSignalSpy asked(mBox.get(), &RubyTextBox::zoomAsked);
    const QPointF middle = QRectF(mBox->viewport()->rect()).center();
    const auto turn = [&](int degrees, Qt::KeyboardModifiers modifiers) {
        // angleDelta counts eighths of a degree, so 15 degrees is 120, one usual wheel notch.
        QWheelEvent wheel(middle, mBox->viewport()->mapToGlobal(middle), {}, {0, degrees * 8},
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(mBox->viewport(), &wheel);
    };
    turn(15, Qt::ControlModifier);
    QCOMPARE(asked.count(), 1);
    // The signal's first argument is the zoom asked for: above the current zoom for a positive
    // turn, below it for a negative one.
    QVERIFY(asked.takeFirst().first().toInt() > mBox->zoom());
    turn(-15, Qt::ControlModifier);
    QVERIFY(asked.takeFirst().first().toInt() < mBox->zoom());
    turn(-15, Qt::NoModifier);
    QCOMPARE(asked.count(), 0);
    // Without Ctrl a downward turn scrolls the 50 lines instead of asking for a zoom.
    QVERIFY(mBox->verticalScrollBar()->value() > 0);
}

void TestRubyTextBox::anEditDropsOnlyTheReadingsItTouches() {
    Show(u"今日は晴れです。"_s);
    QTextCursor cursor(mBox->document());
    // The cursor starts at 0, so ab goes in before 今.
    cursor.insertText(u"ab"_s);
    cursor.setPosition(3);
    // Position 3 now falls between 今 and 日, inside 今日. That piece loses its reading and merges
    // with its neighbours that have none into ab今x日は, while 晴 keeps its reading.
    cursor.insertText(u"x"_s);
    const ReadingSegments expected{{u"ab今x日は"_s, {}}, {u"晴"_s, u"は"_s}, {u"れです。"_s, {}}};
    QCOMPARE(mBox->readingSegments(), expected);
}

void TestRubyTextBox::readingsOfAnotherTextAreNotTaken() {
    mBox->setPlainText(u"今日"_s);
    mBox->setReadingsShown(true);
    // Readings made for 今日は do not match the box's text 今日, so none is placed.
    mBox->setReadings(u"今日は"_s, KnownWords(u"今日は"_s, TextLanguage::Japanese).segments);
    QVERIFY(mBox->placedReadings().isEmpty());
}

void TestRubyTextBox::copyReadingsGivesTheFlashCardForm() {
    Show(u"今日は晴れです。"_s);
    // The caller owns the returned menu.
    const std::unique_ptr<QMenu> menu = mBox->createReadingsMenu();
    QAction *copy = menu->findChild<QAction *>(u"copyReadings"_s);
    QVERIFY(copy);
    QCOMPARE(copy->text(), u"复制读音"_s);
    copy->trigger();
    // Each reading follows its piece in brackets; here a space separates は from the next piece
    // with a reading, 晴.
    QCOMPARE(QGuiApplication::clipboard()->text(), u"今日[きょう]は 晴[は]れです。"_s);
}

void TestRubyTextBox::readingsFollowTypingOffTheGuiThread() {
    QThread *annotatingThread = nullptr;
    // The lambda records the thread it runs on; the value is read only after QTRY has seen the
    // result arrive.
    BoxReadings readings(*mBox, [&](const QString &text, TextLanguage language) {
        annotatingThread = QThread::currentThread();
        return KnownWords(text, language);
    });
    readings.setShown(true);
    mBox->setFocus();
    Type(mBox.get(), u"今日は"_s);
    QTRY_COMPARE(mBox->placedReadings().size(), 1);
    QCOMPARE(mBox->placedReadings().first().reading, u"きょう"_s);
    QVERIFY(annotatingThread != QThread::currentThread());
}

void TestRubyTextBox::anAnnotationOfAnOlderTextIsDropped() {
    // Each annotation blocks on the semaphore until release(2). The first is therefore still
    // running when the text changes, and both finish afterwards.
    QSemaphore release;
    QStringList annotated;
    BoxReadings readings(*mBox, [&](const QString &text, TextLanguage language) {
        release.acquire();
        annotated.append(text);
        return KnownWords(text, language);
    });
    readings.setShown(true);
    mBox->setPlainText(u"今日"_s);
    QTest::qWait(100);  // the first annotation has started and waits
    mBox->setPlainText(u"晴れ"_s);
    release.release(2);
    QTRY_COMPARE(annotated, (QStringList{u"今日"_s, u"晴れ"_s}));
    // Both texts were annotated, but only the result for 晴れ, the box's current text, is kept.
    QTRY_COMPARE(mBox->readingSegments(), (ReadingSegments{{u"晴"_s, u"は"_s}, {u"れ"_s, {}}}));
}

void TestRubyTextBox::aFailingDictionarySaysSoAndLeavesTheTextAlone() {
    BoxReadings readings(*mBox, [](const QString &, TextLanguage) {
        return Annotation{{}, u"没有日文词典：请安装 mecab-ipadic-utf8"_s};
    });
    QSignalSpy failed(&readings, &BoxReadings::failed);
    readings.setShown(true);
    mBox->setPlainText(u"今日"_s);
    // failed is emitted once, carrying the function's message, while the text stays as it was and
    // gets no readings.
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(), u"没有日文词典：请安装 mecab-ipadic-utf8"_s);
    QCOMPARE(mBox->toPlainText(), u"今日"_s);
    QVERIFY(mBox->placedReadings().isEmpty());
}

// A window that starts with its readings shown loads no dictionary before there is text.
void TestRubyTextBox::anEmptyBoxAsksForNoReadings() {
    // Atomic because the annotation function runs on another thread.
    std::atomic<int> asked = 0;
    BoxReadings readings(*mBox, [&asked](const QString &text, TextLanguage language) {
        ++asked;
        return KnownWords(text, language);
    });
    readings.setShown(true);
    // Changing the language while the box is empty must not start an annotation either.
    readings.setLanguage(TextLanguage::Chinese);
    // 200 ms gives any annotation started by mistake time to run and be counted.
    QTest::qWait(200);
    QCOMPARE(asked, 0);
    mBox->setPlainText(u"晴"_s);
    QTRY_COMPARE(asked, 1);
}

void TestRubyTextBox::theJapaneseDictionaryReadsWhatIsTyped() {
    // Annotate is the program's own annotation function rather than KnownWords; the 10 s timeout
    // leaves time for its dictionary to load.
    BoxReadings readings(*mBox, Annotate);
    readings.setShown(true);
    mBox->setFocus();
    Type(mBox.get(), u"今日は晴れです。"_s);
    QTRY_COMPARE_WITH_TIMEOUT(mBox->placedReadings().size(), 2, 10000);
    // The readings must match the ones KnownWords gives these words, compared through
    // FlashCardForm.
    QCOMPARE(FlashCardForm(mBox->readingSegments()), u"今日[きょう]は 晴[は]れです。"_s);
}

// Builds the application object the widgets need and runs each test function between init and
// cleanup.
QTEST_MAIN(TestRubyTextBox)
#include "tst_rubytextbox.moc"
