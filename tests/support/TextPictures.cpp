/*
 * Draws known CJK sample texts into images with the window font, so reading tests can compare what
 * they read against the text. CharacterAccuracy scores a reading by edit distance without white
 * space. InkBounds finds where anything other than the ground colour was drawn.
 */
#include "support/TextPictures.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <numeric>
#include <vector>

#include "ui/WindowFont.h"

namespace text_pictures {

using namespace Qt::StringLiterals;

QList<Sample> Samples() {
    const QString japanese =
        u"今日はとても良い天気ですね。明日は雨が降るそうです。\n"
        u"駅の近くに新しい本屋ができました。週末に行ってみませんか。"_s;
    const QString chinese =
        u"今天天气很好，我们去公园散步吧。\n"
        u"这本书是我上个月在北京买的，非常有意思。"_s;
    const QString columns = u"今日は良い天気です。\n明日は雨が降ります。\n駅で友達に会いました。"_s;
    return {{"horizontal Japanese", japanese, false, false},
            {"horizontal Chinese", chinese, false, false},
            {"vertical Japanese", columns, true, false},
            {"light on dark", japanese, false, true}};
}

QImage Render(const Sample &sample, int pixelSize) {
    QFont font = quorvane::WindowFont();
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    const QStringList lines = sample.text.split(u'\n');
    const int margin = pixelSize;
    // For example, pixelSize 20 gives an advance of 30 and a margin of 20.
    const int advance = pixelSize * 3 / 2;  // from one line, or column, to the next
    // The length counts UTF-16 units, one cell each in a column. split always returns at least one
    // line, so max_element never returns end.
    const qsizetype longest =
        std::max_element(lines.cbegin(), lines.cend(), [](const QString &a, const QString &b) {
            return a.size() < b.size();
        })->size();
    int widest = 0;
    for (const QString &line : lines) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    // Three vertical columns at 20 px give a width of 3 × 30 + 40 = 130. Their height is the
    // longest column times the font height, plus 40.
    const QSize size = sample.vertical
                           ? QSize(int(lines.size()) * advance + 2 * margin,
                                   int(longest) * metrics.height() + 2 * margin)
                           : QSize(widest + 2 * margin, int(lines.size()) * advance + 2 * margin);
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(sample.lightOnDark ? QColor(32, 36, 48) : QColor(Qt::white));
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(sample.lightOnDark ? QColor(235, 235, 235) : QColor(Qt::black));
    for (int i = 0; i < lines.size(); ++i) {
        if (!sample.vertical) {
            // Rows start at the margin, each one advance lower. The baseline sits one ascent below
            // the row's top.
            painter.drawText(margin, margin + i * advance + metrics.ascent(), lines[i]);
            continue;
        }
        // Columns run right to left. At width 130, column 0 starts at x = 130 − 20 − 30 = 80, and
        // column 1 at 50.
        const int x = size.width() - margin - (i + 1) * advance;
        for (int j = 0; j < lines[i].size(); ++j) {
            painter.drawText(QRect(x, margin + j * metrics.height(), advance, metrics.height()),
                             Qt::AlignCenter, lines[i].mid(j, 1));
        }
    }
    return picture;
}

double CharacterAccuracy(const QString &text, const QString &read) {
    const auto letters = [](const QString &s) {
        QList<uint> points = s.toUcs4();
        // White space is dropped before comparing, so line breaks and spacing never count as
        // errors.
        points.removeIf([](uint c) { return QChar::isSpace(c); });
        return points;
    };
    const QList<uint> expected = letters(text);
    const QList<uint> got = letters(read);
    // Levenshtein's distance, one row at a time.
    std::vector<qsizetype> row(got.size() + 1);
    // The first row holds the distances from an empty prefix: 0, 1, 2 and so on.
    std::iota(row.begin(), row.end(), 0);
    for (qsizetype i = 1; i <= expected.size(); ++i) {
        qsizetype diagonal = row[0];
        row[0] = i;
        for (qsizetype j = 1; j <= got.size(); ++j) {
            const qsizetype above = row[j];
            // The three terms are deletion, insertion, and match or substitution. diagonal keeps
            // the previous row's value at j−1.
            row[j] = std::min(
                {row[j] + 1, row[j - 1] + 1, diagonal + (expected[i - 1] == got[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    // Empty expected text scores 1.0 whatever was read. A long wrong reading can go below zero:
    // "ab" read as "wxyz" has distance 4, so the score is 1 − 4/2 = −1.
    return expected.isEmpty() ? 1.0 : 1.0 - double(row.back()) / double(expected.size());
}

QRect InkBounds(const QImage &picture, const QRect &area, const QColor &ground) {
    QRect ink;
    // The area is clipped to the picture, so pixelColor is only asked for pixels that exist.
    const QRect inside = area & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            // Exact colour comparison means anti-aliased edge pixels count as ink. The rectangle
            // stays null when no pixel differs.
            if (picture.pixelColor(x, y) != ground) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

}  // namespace text_pictures
