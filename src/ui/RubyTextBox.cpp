#include "ui/RubyTextBox.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <cmath>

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

// At least what the CJK faces take, about 1.45 times their size, whichever face `font` is: a
// change of language keeps the lines, and the undo history.
qreal LineHeightOf(const QFont &font) {
    const QFontMetricsF metrics(font);
    return std::max(QFontInfo(font).pixelSize() * 1.5,
                    metrics.height() + std::max(metrics.leading(), 0.0));
}

}  // namespace

RubyTextBox::RubyTextBox(QWidget *parent) : QTextEdit(parent) {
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
    ApplyCharacterSpacing();
    ApplyLineHeight();
    viewport()->update();
}

void RubyTextBox::setReadingsWiderThanText(bool wider) {
    mWider = wider;
    ApplyCharacterSpacing();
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
    const QFont font = ReadingFont();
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
        ApplyCharacterSpacing();
        ApplyLineHeight();
    }
}

// Two thirds of the text's size, and no smaller than 8 pixels.
QFont RubyTextBox::ReadingFont() const {
    QFont small = font();
    small.setPixelSize(std::max(8, int(std::lround(QFontInfo(font()).pixelSize() * 2 / 3.0))));
    return small;
}

// Three fifths of the characters' size between them, about what a syllable of pinyin takes beyond
// its character; the box's own font stays as it was set.
void RubyTextBox::ApplyCharacterSpacing() {
    QFont spaced = font();
    if (mShown && mWider) {
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, QFontInfo(font()).pixelSize() * 0.6);
    }
    document()->setDefaultFont(spaced);
}

// Each line grows by a reading's height and the gap, above its glyphs. The change of format is no
// edit: no textChanged, and no step in the undo history, which goes.
void RubyTextBox::ApplyLineHeight() {
    const qreal height =
        mShown ? std::ceil(LineHeightOf(font()) + LineHeightOf(ReadingFont()) + kReadingGap) : 0;
    if (height == mLineHeight && document()->firstBlock().blockFormat().lineHeight() == height) {
        return;
    }
    mLineHeight = height;
    QTextBlockFormat format;
    format.setLineHeight(height,
                         mShown ? QTextBlockFormat::MinimumHeight : QTextBlockFormat::SingleHeight);
    const QSignalBlocker quiet(this);
    mFormatting = true;
    document()->setUndoRedoEnabled(false);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(format);
    document()->setUndoRedoEnabled(true);
    mFormatting = false;
}

// The readings of the pieces the edit touched go; those after it move with their pieces. A text
// put in whole (setPlainText) comes in blocks of the default format: the room is made again.
void RubyTextBox::FollowEdit(int position, int removed, int added) {
    if (mFormatting) {
        return;
    }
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
    if (mShown && document()->findBlock(position).blockFormat().lineHeight() != mLineHeight) {
        // The document is not to be changed while it reports a change.
        QTimer::singleShot(0, this, [this] {
            mLineHeight = -1;
            ApplyLineHeight();
        });
    }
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
    const QFontMetricsF metrics(ReadingFont());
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
        const int start = reading->start - block.position();
        const QTextLine textLine = block.layout()->lineForTextPosition(start);
        if (!textLine.isValid()) {
            continue;
        }
        const int end =
            std::min(start + reading->length, textLine.textStart() + textLine.textLength());
        const QPointF origin = doc.documentLayout()->blockBoundingRect(block).topLeft() + scrolled;
        const qreal width = metrics.horizontalAdvance(reading->reading);
        const qreal middle = (textLine.cursorToX(start) + textLine.cursorToX(end)) / 2;
        const qreal top = origin.y() + textLine.y() - kReadingGap - metrics.height();
        // The last block may begin below the view, where a gap between blocks meets its edge.
        if (top >= viewport()->height()) {
            break;
        }
        if (!line.isEmpty() && top != lineTop) {
            spreadLine();
        }
        lineTop = top;
        line.append({reading->reading,
                     QRectF(origin.x() + middle - width / 2, top, width, metrics.height())});
    }
    spreadLine();
    return placed;
}

}  // namespace quorvane
