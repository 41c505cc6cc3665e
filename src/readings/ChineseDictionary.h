#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>

namespace quorvane {

// The words of CC-CEDICT in Simplified characters with their pinyin, and Unihan's most usual
// Mandarin reading of each character, kept compactly: the words and readings in one text, and
// a table of where each lies in it.
class ChineseDictionary {
public:
    // Reads CC-CEDICT's words from `cedictWords` (the cc-cedict package's simplified.js) and the
    // characters' readings from `unihanReadings` (unicode-data's Unihan_Readings.txt.bz2), whose
    // readings are unpacked once and kept in the user's cache. None where either cannot be read.
    static std::optional<ChineseDictionary> Load(const QString &cedictWords,
                                                 const QString &unihanReadings);

    bool HasWord(QStringView word) const { return mWords.contains(word); }
    // A word's readings with tone numbers as CC-CEDICT writes them ("yin2 hang2"), the usual one
    // first; none for a word not in the dictionary. Words are all Chinese characters, read a
    // syllable each. Where CC-CEDICT has several entries for the same characters, the usual one
    // is the entry with a neutral tone, the everyday word (东西 dōng xi, 大夫 dài fu, 便宜 pián
    // yi), where two or more of the dictionary's longer words read the characters so too (不是 is
    // bù shì: bù shi, "fault", stands in none); else the one those words use most, where two or
    // more do (结果 jié guǒ, not jiē guǒ, "to bear fruit"); else the first.
    QList<QStringView> WordReadings(QStringView word) const;
    // A character's usual reading, tone-marked ("xíng"); "" for one Unihan does not read.
    QString CharacterReading(char32_t character) const;
    // The length in UTF-16 units of the longest word.
    qsizetype LongestWord() const { return mLongestWord; }

private:
    struct Place {
        quint32 at;
        quint32 length;
    };

    void PutUsualReadingsFirst();
    // The readings at `place`, apart by '|'.
    QStringView ReadingsOf(Place place) const;

    QString mText;
    QHash<QStringView, Place> mWords;
    QHash<char32_t, QString> mCharacters;
    qsizetype mLongestWord = 0;
};

}  // namespace quorvane
