/*
 * Lays out a document's blocks top to bottom, each block's lines stacked with `mRoom` pixels above
 * every line, and keeps each block's place in its QTextLayout's position. An edit lays out again
 * only the blocks from the changed one through the one holding the insertion's end; later blocks
 * move down using their kept heights. setRoom lays out the whole document. Size, bounding
 * rectangles, drawing and hit tests all read those positions and `mHeight`, so they hold only
 * after a layout pass.
 */
#include "ui/RubyDocumentLayout.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <algorithm>

namespace quorvane {

namespace {

// Lines of a text that is not wrapped are as wide as they need.
constexpr qreal kUnwrappedWidth = 1e6;

// A block's height is its last line's bottom, which takes in every line's room; a block with no
// lines is 0 high.
qreal HeightOf(const QTextLayout &layout) {
    if (layout.lineCount() == 0) {
        return 0;
    }
    const QTextLine last = layout.lineAt(layout.lineCount() - 1);
    return last.y() + last.height();
}

// The parts of `selections` within `block`, in the block's positions.
QList<QTextLayout::FormatRange> SelectedIn(
    const QTextBlock &block, const QList<QAbstractTextDocumentLayout::Selection> &selections) {
    QList<QTextLayout::FormatRange> ranges;
    const int begin = block.position();
    const int end = begin + block.length();
    for (const QAbstractTextDocumentLayout::Selection &selection : selections) {
        // A block's length counts its separator. A block at 10 of length 5 and a selection 8..12
        // give the range at 0, 2 long.
        const int from = std::max(selection.cursor.selectionStart(), begin);
        const int to = std::min(selection.cursor.selectionEnd(), end);
        if (from < to) {
            ranges.append({from - begin, to - from, selection.format});
        }
    }
    return ranges;
}

}  // namespace

RubyDocumentLayout::RubyDocumentLayout(QTextDocument *document)
    : QAbstractTextDocumentLayout(document) {}

void RubyDocumentLayout::setRoom(qreal room) {
    if (room == mRoom) {
        return;
    }
    mRoom = room;
    // Position 0 and the whole character count reach from the first block through the last, so
    // every block is laid out again.
    documentChanged(0, 0, document()->characterCount());
}

qreal RubyDocumentLayout::LineWidth() const {
    const qreal width = document()->textWidth();
    // A negative text width means no wrapping. Otherwise both margins come off: 300 wide with a
    // margin of 4 leaves 292, never below 0.
    return width < 0 ? kUnwrappedWidth : std::max(width - 2 * document()->documentMargin(), 0.0);
}

// The block's lines under one another from `top`, each with the room above it; its height.
qreal RubyDocumentLayout::LayOut(const QTextBlock &block, qreal top) const {
    QTextLayout &layout = *block.layout();
    layout.setTextOption(document()->defaultTextOption());
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(LineWidth());
        y += mRoom;
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    layout.setPosition(QPointF(document()->documentMargin(), top));
    return y;
}

// Lays out the blocks from `first` through `lastChanged` again and moves the ones after.
void RubyDocumentLayout::LayOutFrom(const QTextBlock &first, const QTextBlock &lastChanged) {
    const QTextBlock before = first.previous();
    // A block goes right under the bottom of the one before it, and the first goes under the top
    // margin.
    qreal top = before.isValid() ? before.layout()->position().y() + HeightOf(*before.layout())
                                 : document()->documentMargin();
    bool changed = true;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        if (changed) {
            top += LayOut(block, top);
        } else {
            block.layout()->setPosition(QPointF(document()->documentMargin(), top));
            top += HeightOf(*block.layout());
        }
        // Once `lastChanged` is done, the blocks after it keep their lines and only move.
        changed = changed && block != lastChanged;
    }
    // The size is taken before `mHeight` changes, so the size signal goes out only on a real
    // change.
    const QSizeF size = documentSize();
    mHeight = top - document()->documentMargin();
    if (documentSize() != size) {
        emit documentSizeChanged(documentSize());
    }
    emit update();
}

void RubyDocumentLayout::documentChanged(int position, int, int charsAdded) {
    const QTextDocument &doc = *document();
    // A position past the document's end finds no block, so the first or last block stands in for
    // it.
    const QTextBlock first = doc.findBlock(position);
    QTextBlock last = doc.findBlock(position + charsAdded);
    LayOutFrom(first.isValid() ? first : doc.firstBlock(), last.isValid() ? last : doc.lastBlock());
}

QSizeF RubyDocumentLayout::documentSize() const {
    const qreal margin = document()->documentMargin();
    qreal width = document()->textWidth();
    if (width < 0) {
        width = 0;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
            // Unwrapped text is as wide as its widest block plus both margins.
            width = std::max(width, block.layout()->maximumWidth() + 2 * margin);
        }
    }
    return {width, mHeight + 2 * margin};
}

QRectF RubyDocumentLayout::frameBoundingRect(QTextFrame *) const {
    return {QPointF(0, 0), documentSize()};
}

QRectF RubyDocumentLayout::blockBoundingRect(const QTextBlock &block) const {
    if (!block.isValid()) {
        return {};
    }
    const QTextLayout &layout = *block.layout();
    // Every block is as wide as a line may be, however short its text.
    return {layout.position(), QSizeF(LineWidth(), HeightOf(layout))};
}

void RubyDocumentLayout::draw(QPainter *painter, const PaintContext &context) {
    painter->save();
    painter->setPen(context.palette.color(QPalette::Text));
    // Uses the layout's cursorWidth property where one is set, else 1 pixel.
    const int cursorWidth = property("cursorWidth").isValid() ? property("cursorWidth").toInt() : 1;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QRectF place = blockBoundingRect(block);
        // The blocks run downward, so the first one below the clip ends the loop.
        if (context.clip.isValid() && place.top() > context.clip.bottom()) {
            break;
        }
        if (context.clip.isValid() && place.bottom() < context.clip.top()) {
            continue;
        }
        QTextLayout &layout = *block.layout();
        // No offset, since each layout's position already places it in the document.
        layout.draw(painter, QPointF(), SelectedIn(block, context.selections), context.clip);
        const int cursor = context.cursorPosition - block.position();
        // A block's length counts its separator, so a cursor at the block's end is drawn there
        // too.
        if (cursor >= 0 && cursor < block.length()) {
            layout.drawCursor(painter, QPointF(), cursor, cursorWidth);
        }
    }
    painter->restore();
}

// The position nearest `point` in the line it is on, or -1 for an exact hit beside the text.
int RubyDocumentLayout::HitInBlock(const QTextBlock &block, const QPointF &point,
                                   Qt::HitTestAccuracy accuracy) const {
    const QTextLayout &layout = *block.layout();
    const QPointF inside = point - layout.position();
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // Lines above the point are skipped, except the last, so a point below the text hits the
        // last line.
        if (inside.y() >= line.y() + line.height() && i + 1 < layout.lineCount()) {
            continue;
        }
        if (accuracy == Qt::ExactHit && !line.naturalTextRect().contains(inside)) {
            return -1;
        }
        return block.position() + line.xToCursor(inside.x());
    }
    return accuracy == Qt::ExactHit ? -1 : block.position();
}

int RubyDocumentLayout::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const {
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        // The first block whose bottom lies below the point takes it; a point below every block
        // goes to the last.
        if (point.y() < blockBoundingRect(block).bottom() || block == document()->lastBlock()) {
            return HitInBlock(block, point, accuracy);
        }
    }
    return -1;
}

}  // namespace quorvane
