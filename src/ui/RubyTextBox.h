#pragma once

#include <QSet>
#include <QTextEdit>
#include <QTextLayout>
#include <memory>

#include "readings/ReadingSegment.h"

class QMenu;

namespace quorvane {

class RubyDocumentLayout;

// A reading as drawn: its text and the rectangle it takes in the viewport.
struct PlacedReading {
    QString reading;
    QRectF place;
};

// A text box that can show above each piece of its text how that piece is read, in small type
// (ruby). The text stays plain, editable and copyable: the readings are painted over the viewport
// in room that the layout leaves above every line, and a piece narrower than its reading stands
// apart from its neighbours. Neither is a format of the document: the undo history never holds
// them. An edit drops the readings of the pieces it touches and keeps the others over their
// pieces. The text, and its readings with it, can be drawn larger or smaller (zoom).
class RubyTextBox : public QTextEdit {
    Q_OBJECT

public:
    explicit RubyTextBox(QWidget *parent = nullptr);

    // Every character as the box holds it (toPlainText() would turn U+00A0 into a space and
    // U+2028 into a line break); a paragraph break as LF.
    QString text() const;

    bool readingsShown() const { return mShown; }
    // Makes room for the readings and draws them, or takes both away.
    void setReadingsShown(bool shown);
    // Readings that run wider than their characters (pinyin) move the characters apart while
    // they are shown.
    void setReadingsWiderThanText(bool wider);
    // The readings of `text`'s pieces, kept only while the box still holds that text.
    void setReadings(const QString &text, const ReadingSegments &segments);

    // The box's text as pieces, each with the reading shown over it; joined, they give text().
    ReadingSegments readingSegments() const;
    // Where the readings are drawn now.
    QList<PlacedReading> placedReadings() const;
    // The standard menu with "复制读音", which copies the readings in the flash-card form.
    std::unique_ptr<QMenu> createReadingsMenu();
    void copyReadings() const;
    // The font the readings are drawn in: two thirds of the text's size, at least 9 pixels, in a
    // face that draws every tone mark.
    QFont readingFont() const;

    // The text's size in percent of the box's font, 75 to 300.
    int zoom() const { return mZoom; }
    void setZoom(int percent);
    static constexpr int kUnzoomed = 100;

signals:
    // Ctrl+= or Ctrl++, Ctrl+-, Ctrl+0 or Ctrl with the wheel asked for this zoom.
    void zoomAsked(int percent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // A reading over the characters [start, start + length) of the document.
    struct Reading {
        int start;
        int length;
        QString reading;
    };

    int TextPixels() const;
    qreal CharacterSpacing() const;
    void ApplyLooks();
    void ApplyWidening();
    void ApplyWidening(int from, int to);
    bool WidenCells(int from, int to);
    bool FindLineStarts(int from, int to);
    void SettleEdits();
    QList<QTextLayout::FormatRange> WideningOf(const QTextBlock &block) const;
    void FollowEdit(int position, int removed, int added);
    QList<PlacedReading> PlacedOnLines() const;

    RubyDocumentLayout *mLayout;
    bool mShown = false;
    bool mWider = false;
    int mZoom = kUnzoomed;
    int mWheelTurn = 0;        // of the wheel with Ctrl, short of a step
    QList<Reading> mReadings;  // in the text's order, apart
    QSet<int> mLineStarts;     // the pieces that begin a wrapped line, by their position
    QTextCursor mUnsettled;    // the edits' text whose widenings settle next
};

}  // namespace quorvane
