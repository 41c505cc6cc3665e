#include "ui/RubyTextBox.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>

#include "ui/RubyDocumentLayout.h"
#include "ui/WindowFont.h"

namespace quorvane {

namespace {

using namespace Qt::StringLiterals;

constexpr qreal kReadingGap = 2;  // pixels between two readings, and between a reading and its line

// `line`'s readings apart by the gap and within [left, right], each as near to the middle of its
// piece as that leaves; squeezed alike where even that is too narrow.
void Spread(QList<PlacedReading> &line, qreal left, qreal right) {
    qreal widths = 0;
    for (const PlacedReading &placed : line) {
        widths += placed.place.width();
    }
    const qreal room = right - left - kReadingGap * (line.size() - 1);
    if (widths > room) {
        const qreal squeeze = std::max(room, 1.0) / widths;
        for (PlacedReading &placed : line) {
            const QPointF middle = placed.place.center();
            placed.place.setWidth(placed.place.width() * squeeze);
            placed.place.moveCenter(middle);
        }
    }
    qreal edge = left;
    for (PlacedReading &placed : line) {
        placed.place.moveLeft(std::max(placed.place.left(), edge));
        edge = placed.place.right() + kReadingGap;
    }
    edge = right;
    for (auto placed = line.rbegin(); placed != line.rend(); ++placed) {
        placed->place.moveRight(std::min(placed->place.right(), edge));
        edge = placed->place.left() - kReadingGap;
    }
}

// The zooms that the keys and the wheel step through, in percent.
constexpr std::array kZoomSteps{75, 90, 100, 110, 125, 150, 175, 200, 250, 300};
constexpr int kWheelStep = 120;      // a notch of most wheels, in eighths of a degree
constexpr int kSmallestReading = 9;  // pixels

// The zoom `steps` steps larger (smaller where < 0) than `percent`, within the bounds; from the
// step nearest `percent`, which a hand-written setting may put between two.
int ZoomedBy(int percent, int steps) {
    const auto nearest = std::min_element(
        kZoomSteps.cbegin(), kZoomSteps.cend(),
        [percent](int a, int b) { return std::abs(a - percent) < std::abs(b - percent); });
    const auto index =
        std::clamp<std::ptrdiff_t>(nearest - kZoomSteps.cbegin() + steps, 0, kZoomSteps.size() - 1);
    return kZoomSteps[index];
}

// The share of `reading` over the characters [from, to) of its piece of `length`: its syllables
// where it has one a character (pinyin), else as many of its characters as fall there.
QString ReadingShare(const QString &reading, int length, int from, int to) {
    const QStringList syllables = reading.split(u' ');
    if (syllables.size() == length) {
        return syllables.mid(from, to - from).join(u' ');
    }
    const auto cut = [&reading, length](int at) {
        return int(std::lround(double(reading.size()) * at / length));
    };
    return reading.mid(cut(from), cut(to) - cut(from));
}

// The letter spacing of `layout`'s character `index`: a format's, else the text's own.
qreal SpacingAfter(const QTextLayout &layout, int index, qreal own) {
    for (const QTextLayout::FormatRange &range : layout.formats()) {
        if (index >= range.start && index < range.start + range.length) {
            return range.format.fontLetterSpacing();
        }
    }
    return own;
}

}  // namespace

RubyTextBox::RubyTextBox(QWidget *parent)
    : QTextEdit(parent), mLayout(new RubyDocumentLayout(document())) {
    document()->setDocumentLayout(mLayout);
    connect(document(), &QTextDocument::contentsChange, this, &RubyTextBox::FollowEdit);
}

QString RubyTextBox::text() const {
    return document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

void RubyTextBox::setReadingsShown(bool shown) {
    if (shown == mShown) {
        return;
    }
    mShown = shown;
    mReadings.clear();
    ApplyLooks();
}

void RubyTextBox::setReadingsWiderThanText(bool wider) {
    mWider = wider;
    ApplyLooks();
}

void RubyTextBox::setZoom(int percent) {
    mZoom = std::clamp(percent, kZoomSteps.front(), kZoomSteps.back());
    ApplyLooks();
}

void RubyTextBox::setReadings(const QString &text, const ReadingSegments &segments) {
    if (!mShown || text != this->text()) {
        return;
    }
    QList<Reading> readings;
    int at = 0;
    for (const ReadingSegment &segment : segments) {
        if (!segment.reading.isEmpty() && !segment.text.isEmpty()) {
            readings.append({at, int(segment.text.size()), segment.reading});
        }
        at += segment.text.size();
    }
    // Pieces that do not make up the text cannot be placed over it.
    mReadings = at == text.size() ? readings : QList<Reading>();
    ApplyWidening();
    viewport()->update();
}

ReadingSegments RubyTextBox::readingSegments() const {
    const QString all = text();
    ReadingSegments segments;
    int at = 0;
    for (const Reading &reading : mReadings) {
        if (reading.start > at) {
            segments.append({all.mid(at, reading.start - at), {}});
        }
        segments.append({all.mid(reading.start, reading.length), reading.reading});
        at = reading.start + reading.length;
    }
    if (at < all.size()) {
        segments.append({all.mid(at), {}});
    }
    return segments;
}

QList<PlacedReading> RubyTextBox::placedReadings() const {
    return mShown ? PlacedOnLines() : QList<PlacedReading>();
}

std::unique_ptr<QMenu> RubyTextBox::createReadingsMenu() {
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    menu->addSeparator();
    QAction *copy = menu->addAction(u"复制读音"_s, this, &RubyTextBox::copyReadings);
    copy->setObjectName(u"copyReadings"_s);
    copy->setEnabled(mShown);
    return menu;
}

void RubyTextBox::copyReadings() const {
    QGuiApplication::clipboard()->setText(FlashCardForm(readingSegments()));
}

void RubyTextBox::contextMenuEvent(QContextMenuEvent *event) {
    QMenu *menu = createReadingsMenu().release();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void RubyTextBox::paintEvent(QPaintEvent *event) {
    QTextEdit::paintEvent(event);
    const QList<PlacedReading> placed = placedReadings();
    if (placed.isEmpty()) {
        return;
    }
    const QFont font = readingFont();
    const QFontMetricsF metrics(font);
    QPainter painter(viewport());
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::Text));
    for (const PlacedReading &reading : placed) {
        if (!reading.place.intersects(event->rect())) {
            continue;
        }
        painter.save();
        painter.translate(reading.place.topLeft());
        painter.scale(reading.place.width() / metrics.horizontalAdvance(reading.reading), 1);
        painter.drawText(QPointF(0, metrics.ascent()), reading.reading);
        painter.restore();
    }
}

void RubyTextBox::changeEvent(QEvent *event) {
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        ApplyLooks();
    }
}

void RubyTextBox::keyPressEvent(QKeyEvent *event) {
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    if (control && (event->key() == Qt::Key_Equal || event->key() == Qt::Key_Plus)) {
        emit zoomAsked(ZoomedBy(mZoom, 1));
    } else if (control && event->matches(QKeySequence::ZoomOut)) {
        emit zoomAsked(ZoomedBy(mZoom, -1));
    } else if (control && event->key() == Qt::Key_0) {
        emit zoomAsked(kUnzoomed);
    } else {
        QTextEdit::keyPressEvent(event);
    }
}

// A notch a step; a wheel that turns finer adds its turns up to one.
void RubyTextBox::wheelEvent(QWheelEvent *event) {
    if (!event->modifiers().testFlag(Qt::ControlModifier)) {
        QTextEdit::wheelEvent(event);
        return;
    }
    event->accept();
    mWheelTurn += event->angleDelta().y();
    const int steps = mWheelTurn / kWheelStep;
    mWheelTurn %= kWheelStep;
    if (steps != 0) {
        emit zoomAsked(ZoomedBy(mZoom, steps));
    }
}

int RubyTextBox::TextPixels() const {
    return int(std::lround(QFontInfo(font()).pixelSize() * mZoom / 100.0));
}

QFont RubyTextBox::readingFont() const {
    QFont small = font();
    small.setFamilies(WithToneMarks(font().families()));
    small.setPixelSize(std::max(kSmallestReading, int(std::lround(TextPixels() * 2 / 3.0))));
    return small;
}

// Three fifths of the characters' size between them where the readings are pinyin, about what a
// syllable takes beyond its character.
qreal RubyTextBox::CharacterSpacing() const {
    return mShown && mWider ? TextPixels() * 0.6 : 0;
}

// The document draws the box's font at the zoom, and the layout leaves room for a line of
// readings and the gap above each line while they are shown. Neither is an edit: no textChanged,
// and nothing in the undo history.
void RubyTextBox::ApplyLooks() {
    QFont drawn = font();
    drawn.setPixelSize(TextPixels());
    drawn.setLetterSpacing(QFont::AbsoluteSpacing, CharacterSpacing());
    document()->setDefaultFont(drawn);
    mLayout->setRoom(mShown ? std::ceil(QFontMetricsF(readingFont()).height() + kReadingGap) : 0);
    ApplyWidening();
    viewport()->update();
}

// Where a reading runs wider than its piece, the piece's cell widens to the reading and the gap:
// half of the widening after the character before it, half after its own last, so that its
// characters stay in the middle of the cell; at the start of a block or a line, all after its
// last.
QList<QTextLayout::FormatRange> RubyTextBox::WideningOf(const QTextBlock &block) const {
    // The document's font carries the characters' own spacing, which its advances include.
    const QFontMetricsF text(document()->defaultFont());
    const QFontMetricsF reading(readingFont());
    const qreal own = CharacterSpacing();
    QMap<int, qreal> widening;  // by the block's character
    const auto from = std::lower_bound(
        mReadings.cbegin(), mReadings.cend(), block.position(),
        [](const Reading &reading, int position) { return reading.start < position; });
    const QString blockText = block.text();
    for (auto piece = from; piece != mReadings.cend() &&
                            piece->start + piece->length < block.position() + block.length();
         ++piece) {
        const int start = piece->start - block.position();
        const qreal width = text.horizontalAdvance(blockText.mid(start, piece->length));
        const qreal wanted = reading.horizontalAdvance(piece->reading) + kReadingGap - width;
        if (wanted <= 0) {
            continue;
        }
        const int last = start + piece->length - 1;
        if (start > 0 && !mLineStarts.contains(piece->start)) {
            widening[start - 1] += wanted / 2;
            widening[last] += wanted / 2;
        } else {
            widening[last] += wanted;
        }
    }
    QList<QTextLayout::FormatRange> ranges;
    for (auto character = widening.cbegin(); character != widening.cend(); ++character) {
        QTextCharFormat wide;
        wide.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        wide.setFontLetterSpacing(own + character.value());
        ranges.append({character.key(), 1, wide});
    }
    return ranges;
}

// The layouts of the blocks of [from, to] take their cells' widenings, as formats of the layout
// only; the blocks whose widenings changed are laid out again, at once unless the document reports
// a change. Whether any changed.
bool RubyTextBox::WidenCells(int from, int to) {
    int dirtyFrom = -1;
    int dirtyTo = -1;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        const QList<QTextLayout::FormatRange> widening =
            mShown ? WideningOf(block) : QList<QTextLayout::FormatRange>();
        if (widening == block.layout()->formats()) {
            continue;
        }
        block.layout()->setFormats(widening);
        dirtyFrom = dirtyFrom < 0 ? block.position() : dirtyFrom;
        dirtyTo = block.position() + block.length();
    }
    if (dirtyFrom >= 0) {
        document()->markContentsDirty(dirtyFrom, dirtyTo - dirtyFrom);
    }
    return dirtyFrom >= 0;
}

// The pieces with readings in [from, to] that begin a wrapped line, beyond those known; whether
// there were any.
bool RubyTextBox::FindLineStarts(int from, int to) {
    bool found = false;
    auto reading = std::lower_bound(
        mReadings.cbegin(), mReadings.cend(), from,
        [](const Reading &reading, int position) { return reading.start < position; });
    for (; reading != mReadings.cend() && reading->start <= to; ++reading) {
        const QTextBlock block = document()->findBlock(reading->start);
        const int start = reading->start - block.position();
        const QTextLine line = block.layout()->lineForTextPosition(start);
        if (start > 0 && line.isValid() && line.textStart() == start &&
            !mLineStarts.contains(reading->start)) {
            mLineStarts.insert(reading->start);
            found = true;
        }
    }
    return found;
}

// A widening before a piece that begins a wrapped line would stay at the end of the line before:
// such a piece widens after itself alone, which may move the lines' ends again. A piece once found
// at a line's start stays so, and a few passes settle the lines of the blocks of [from, to].
void RubyTextBox::ApplyWidening(int from, int to) {
    constexpr int kPasses = 3;
    mLineStarts.removeIf([from, to](int start) { return start >= from && start <= to; });
    for (int pass = 0; pass < kPasses && WidenCells(from, to) && FindLineStarts(from, to); ++pass) {
    }
}

void RubyTextBox::ApplyWidening() {
    ApplyWidening(0, document()->characterCount());
}

// The readings of the pieces the edit touched go; those after it move with their pieces, and the
// cells' widenings with them. Only the blocks the edit touched widen again, and they settle once
// laid out, after this report.
void RubyTextBox::FollowEdit(int position, int removed, int added) {
    const int end = position + removed;
    QList<Reading> kept;
    for (Reading reading : std::as_const(mReadings)) {
        if (reading.start >= end) {
            reading.start += added - removed;
        } else if (reading.start + reading.length > position) {
            continue;
        }
        kept.append(reading);
    }
    mReadings = kept;
    QSet<int> lineStarts;
    for (const int start : std::as_const(mLineStarts)) {
        if (start < position || start >= end) {
            lineStarts.insert(start < position ? start : start + added - removed);
        }
    }
    mLineStarts = lineStarts;
    WidenCells(position, position + added);
    const int last = std::min(position + added, document()->characterCount() - 1);
    const bool settling = !mUnsettled.isNull();
    const int from = settling ? std::min(mUnsettled.selectionStart(), position) : position;
    const int to = settling ? std::max(mUnsettled.selectionEnd(), last) : last;
    if (!settling) {
        mUnsettled = QTextCursor(document());
        QTimer::singleShot(0, this, &RubyTextBox::SettleEdits);
    }
    mUnsettled.setPosition(from);
    mUnsettled.setPosition(to, QTextCursor::KeepAnchor);
}

void RubyTextBox::SettleEdits() {
    ApplyWidening(mUnsettled.selectionStart(), mUnsettled.selectionEnd());
    mUnsettled = QTextCursor();
}

// The readings of the lines in view, each line's spread over the viewport's width.
QList<PlacedReading> RubyTextBox::PlacedOnLines() const {
    const QTextDocument &doc = *document();
    const int first = cursorForPosition(QPoint(0, 0)).block().position();
    const QTextBlock lastBlock = cursorForPosition(viewport()->rect().bottomRight()).block();
    const int last = lastBlock.position() + lastBlock.length();
    const auto from = std::lower_bound(mReadings.cbegin(), mReadings.cend(), first,
                                       [](const Reading &reading, int position) {
                                           return reading.start + reading.length <= position;
                                       });
    const QFontMetricsF metrics(readingFont());
    const qreal own = CharacterSpacing();
    const QPointF scrolled(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    QList<PlacedReading> placed;
    QList<PlacedReading> line;
    qreal lineTop = 0;
    const auto spreadLine = [&] {
        Spread(line, 0, viewport()->width());
        placed += line;
        line.clear();
    };
    for (auto reading = from; reading != mReadings.cend() && reading->start < last; ++reading) {
        const QTextBlock block = doc.findBlock(reading->start);
        const QPointF origin = doc.documentLayout()->blockBoundingRect(block).topLeft() + scrolled;
        const int start = reading->start - block.position();
        const int pieceEnd = start + reading->length;
        // A piece that a line's end breaks has a share of its reading over its part on each line.
        for (int part = start; part < pieceEnd;) {
            const QTextLine textLine = block.layout()->lineForTextPosition(part);
            const int end = std::min(pieceEnd, textLine.textStart() + textLine.textLength());
            if (!textLine.isValid() || end <= part) {
                break;
            }
            const QString shown =
                ReadingShare(reading->reading, reading->length, part - start, end - start);
            // The middle of the part's characters, without the spacing after the piece's last;
            // a share wider than its part squeezed over it.
            const qreal left = textLine.cursorToX(part);
            const qreal right = textLine.cursorToX(end);
            const bool whole = part == start && end == pieceEnd;
            const qreal width = whole ? metrics.horizontalAdvance(shown)
                                      : std::min(metrics.horizontalAdvance(shown), right - left);
            const qreal spacing = end == pieceEnd ? SpacingAfter(*block.layout(), end - 1, own) : 0;
            const qreal middle = (left + right - spacing) / 2;
            const qreal top = origin.y() + textLine.y() - kReadingGap - metrics.height();
            // The last block may begin below the view, where a gap between blocks meets its edge.
            if (top >= viewport()->height()) {
                spreadLine();
                return placed;
            }
            if (!line.isEmpty() && top != lineTop) {
                spreadLine();
            }
            lineTop = top;
            line.append(
                {shown, QRectF(origin.x() + middle - width / 2, top, width, metrics.height())});
            part = end;
        }
    }
    spreadLine();
    return placed;
}

}  // namespace quorvane
