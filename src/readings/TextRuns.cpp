/*
 * Cuts a text into lines at line breaks and unpaired surrogates, hands each line to the caller's
 * reader, and gathers every segment through AppendSegment, which drops empty pieces and joins
 * unread neighbours. Each break or stray surrogate becomes a one-unit unread piece that merges
 * with the unread text beside it.
 */
#include "readings/TextRuns.h"

#include <QChar>

#include <algorithm>

namespace quorvane {

namespace {

// Whether the UTF-16 unit at `i` stands outside any line: a line break or an unpaired surrogate.
bool IsOutsideLines(QStringView text, qsizetype i) {
    const QChar c = text[i];
    if (c == u'\n' || c == u'\r') {
        return true;
    }
    if (c.isHighSurrogate()) {
        return i + 1 == text.size() || !text[i + 1].isLowSurrogate();
    }
    if (c.isLowSurrogate()) {
        return i == 0 || !text[i - 1].isHighSurrogate();
    }
    return false;
}

}  // namespace

ReadingSegments UnreadText(const QString &text) {
    return text.isEmpty() ? ReadingSegments{} : ReadingSegments{{text, {}}};
}

void AppendSegment(ReadingSegments &segments, ReadingSegment segment) {
    if (segment.text.isEmpty()) {
        return;
    }
    // Two unread pieces in a row become one, so a line's unread end and the line break after it
    // form a single segment.
    if (!segments.isEmpty() && segment.reading.isEmpty() && segments.last().reading.isEmpty()) {
        segments.last().text += segment.text;
        return;
    }
    segments.append(std::move(segment));
}

ReadingSegments ReadLines(QStringView text, const LineReader &readLine) {
    ReadingSegments segments;
    qsizetype lineStart = 0;
    const auto endLineAt = [&](qsizetype end) {
        // An empty stretch, as between \r and \n, never reaches the reader.
        if (end > lineStart) {
            for (ReadingSegment &segment : readLine(text.sliced(lineStart, end - lineStart))) {
                AppendSegment(segments, std::move(segment));
            }
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (IsOutsideLines(text, i)) {
            endLineAt(i);
            AppendSegment(segments, {text.sliced(i, 1).toString(), {}});
            lineStart = i + 1;
        }
    }
    endLineAt(text.size());
    return segments;
}

bool IsHan(char32_t c) {
    return QChar::script(c) == QChar::Script_Han || c == U'々' || c == U'〆' || c == U'〇';
}

qsizetype CodePoints(QStringView text) {
    // Subtracting every low half counts a pair once, but a lone low half also counts as nothing.
    return text.size() -
           std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLowSurrogate(); });
}

}  // namespace quorvane
