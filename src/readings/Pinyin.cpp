#include "readings/Pinyin.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

constexpr QStringView kVowels = u"aeiouü";
// Each vowel's four tones, in the order of kVowels.
constexpr QStringView kMarkedVowels = u"āáǎàēéěèīíǐìōóǒòūúǔùǖǘǚǜ";

// The vowel that carries the tone: a or e where there is one, the o of ou, else the last vowel.
qsizetype ToneVowel(const QString &syllable) {
    for (QStringView first : {u"a", u"e", u"ou"}) {
        if (const qsizetype at = syllable.indexOf(first); at >= 0) {
            return at;
        }
    }
    for (qsizetype i = syllable.size() - 1; i >= 0; --i) {
        if (kVowels.contains(syllable[i])) {
            return i;
        }
    }
    return -1;
}

QString TonedSyllable(QStringView numbered) {
    QString syllable = numbered.toString().toLower().replace(u"u:"_s, u"ü"_s);
    const QChar last = syllable.isEmpty() ? QChar() : syllable.back();
    if (last < u'1' || last > u'5') {
        return syllable;
    }
    const int tone = last.digitValue();
    syllable.chop(1);
    const qsizetype vowel = ToneVowel(syllable);
    if (tone < 5 && vowel >= 0) {
        syllable[vowel] = kMarkedVowels[kVowels.indexOf(syllable[vowel]) * 4 + tone - 1];
    }
    return syllable;
}

}  // namespace

int ToneOf(QStringView syllable) {
    for (QChar c : syllable) {
        if (const qsizetype marked = kMarkedVowels.indexOf(c); marked >= 0) {
            return int(marked % 4) + 1;
        }
    }
    return 5;
}

QString TonedPinyin(QStringView numbered) {
    QStringList syllables;
    for (QStringView syllable : numbered.split(u' ', Qt::SkipEmptyParts)) {
        syllables.append(TonedSyllable(syllable));
    }
    return syllables.join(u' ');
}

}  // namespace quorvane
