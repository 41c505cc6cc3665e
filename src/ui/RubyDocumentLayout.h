#pragma once

#include <QAbstractTextDocumentLayout>

namespace quorvane {

// A plain text's layout, line under line, with room above every line: the readings' place. The
// room belongs to the layout, not to the document's formats, so changing it is no edit and never
// reaches the undo history. Formats that a block's QTextLayout carries (setFormats) are drawn.
class RubyDocumentLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT

public:
    explicit RubyDocumentLayout(QTextDocument *document);

    qreal room() const { return mRoom; }
    // Pixels above every line; 0 for plain lines.
    void setRoom(qreal room);

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

protected:
    void documentChanged(int position, int charsRemoved, int charsAdded) override;

private:
    qreal LineWidth() const;
    qreal LayOut(const QTextBlock &block, qreal top) const;
    void LayOutFrom(const QTextBlock &first, const QTextBlock &lastChanged);
    int HitInBlock(const QTextBlock &block, const QPointF &point,
                   Qt::HitTestAccuracy accuracy) const;

    qreal mRoom = 0;
    qreal mHeight = 0;  // of all the blocks, without the margins
};

}  // namespace quorvane
