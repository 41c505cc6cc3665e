// Readings: how many syllables, and how many polyphones, of the hand-checked Chinese sentences in
// readings_checked.txt (or the file given) the readings get right, with each miss.
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#include "readings/Annotator.h"
#include "readings/TextRuns.h"

using namespace Qt::StringLiterals;

namespace {

// Summed over every checked line of the file.
struct Tally {
    int syllables = 0;
    int syllablesRight = 0;
    int polyphones = 0;
    int polyphonesRight = 0;
};

// The syllables read for the text's Chinese characters, one a character ("" where unread).
QStringList ReadSyllables(const QString &text) {
    QStringList syllables;
    for (const quorvane::ReadingSegment &segment :
         quorvane::Annotate(text, quorvane::TextLanguage::Chinese).segments) {
        // One syllable per Han character of the segment. value() gives "" when the reading has
        // fewer syllables than characters.
        const QStringList read = segment.reading.split(u' ', Qt::SkipEmptyParts);
        qsizetype at = 0;
        // toUcs4 makes a character outside the BMP count once. Characters that are not Han take no
        // syllable slot.
        for (char32_t c : segment.text.toUcs4()) {
            if (quorvane::IsHan(c)) {
                syllables.append(read.value(at++));
            }
        }
    }
    return syllables;
}

void Check(const QString &text, const QStringList &expected, Tally &tally) {
    const QStringList read = ReadSyllables(text);
    // Syllables are compared by position, so a different count would pair wrong characters. The
    // run stops instead.
    if (read.size() != expected.size()) {
        std::printf("%s: %lld characters, %lld syllables checked\n", qPrintable(text),
                    qlonglong(read.size()), qlonglong(expected.size()));
        std::exit(1);
    }
    QStringList misses;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // A leading '*' marks a polyphone and is removed before comparing, so "*abc" is checked as
        // "abc".
        const bool polyphone = expected[i].startsWith(u'*');
        const QString syllable = polyphone ? expected[i].sliced(1) : expected[i];
        const bool right = read[i] == syllable;
        tally.syllables += 1;
        // Each bool adds as 0 or 1.
        tally.syllablesRight += right;
        tally.polyphones += polyphone;
        tally.polyphonesRight += polyphone && right;
        if (!right) {
            // Written as what was read "for" what was expected.
            misses.append(u"%1 for %2"_s.arg(read[i], syllable));
        }
    }
    if (!misses.isEmpty()) {
        std::printf("%s  %s\n", qPrintable(text), qPrintable(misses.join(u", "_s)));
    }
}

double Percent(int part, int whole) {
    // A whole of zero gives 0 instead of dividing by zero, as when no line marks a polyphone.
    return whole == 0 ? 0 : 100.0 * part / whole;
}

}  // namespace

int main(int argc, char **argv) {
    const QCoreApplication app(argc, argv);
    // Without an argument, reads the path that the CHECKED_READINGS macro names.
    QFile file(QCoreApplication::arguments().value(1, QStringLiteral(CHECKED_READINGS)));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
        return 1;
    }
    Tally tally;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QStringList fields = line.split(u'\t');
        // Skips comment lines and any line without exactly one tab, which includes the empty piece
        // after the final newline.
        if (line.startsWith(u'#') || fields.size() != 2) {
            continue;
        }
        // SkipEmptyParts stops repeated spaces from adding empty expected syllables that would
        // break the count check.
        Check(fields[0], fields[1].split(u' ', Qt::SkipEmptyParts), tally);
    }
    std::printf("syllables: %d of %d (%.1f %%)  polyphones: %d of %d (%.1f %%)\n",
                tally.syllablesRight, tally.syllables,
                Percent(tally.syllablesRight, tally.syllables), tally.polyphonesRight,
                tally.polyphones, Percent(tally.polyphonesRight, tally.polyphones));
    return 0;
}
