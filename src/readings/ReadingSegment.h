#pragma once

#include <QList>
#include <QString>

namespace quorvane {

// A piece of a text and how it is read: hiragana over Japanese kanji, tone-marked pinyin over
// Chinese characters (syllables apart by spaces). Kana, Latin letters, digits and punctuation
// have no reading. The pieces of a text, joined, give the text.
struct ReadingSegment {
    QString text;
    QString reading;

    bool operator==(const ReadingSegment &) const = default;
};

using ReadingSegments = QList<ReadingSegment>;

// The form flash-card programs read: each reading in square brackets after its piece, and a
// space before a piece that has one unless a line starts there or a space stands there already.
QString FlashCardForm(const ReadingSegments &segments);

}  // namespace quorvane
