#pragma once

#include "readings/ReadingSegment.h"

#include <QStringView>

#include <functional>

namespace quorvane {

// The readings of one line: a text without line breaks or unpaired surrogates.
using LineReader = std::function<ReadingSegments(QStringView line)>;

// The segments of `text`: each line read by `readLine`, the line breaks and unpaired surrogates
// between them left without a reading, and neighbours without a reading joined into one.
ReadingSegments ReadLines(QStringView text, const LineReader &readLine);

// The text as one segment without a reading; none for an empty text.
ReadingSegments UnreadText(const QString &text);

// Appends `segment` to `segments`, joining it to the last one when neither has a reading.
void AppendSegment(ReadingSegments &segments, ReadingSegment segment);

// Whether `c` is written with Chinese characters: Han, and the marks that stand for them (々 〆
// 〇).
bool IsHan(char32_t c);

// The characters of `text`: its UTF-16 units less the low halves of surrogate pairs.
qsizetype CodePoints(QStringView text);

}  // namespace quorvane
