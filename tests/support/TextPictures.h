#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

// Pictures of known Japanese and Chinese text, drawn in the installed CJK font, and how much of
// a picture's text was read right; where a picture of text has ink.
namespace text_pictures {

struct Sample {
    const char *name;
    QString text;  // its lines, or its columns when vertical, joined by line breaks
    bool vertical;
    bool lightOnDark;
};

// Horizontal Japanese, horizontal Chinese, vertical Japanese, and light text on a dark ground.
QList<Sample> Samples();
// The sample drawn with glyphs of `pixelSize`: lines from the top, or columns from the right.
QImage Render(const Sample &sample, int pixelSize);
// The share of the text's characters read right: one less the edit distance over the text's
// length, both without white space.
double CharacterAccuracy(const QString &text, const QString &read);
// The smallest rectangle of `area` that holds every pixel other than `ground`; none without ink.
QRect InkBounds(const QImage &picture, const QRect &area, const QColor &ground);

}  // namespace text_pictures
