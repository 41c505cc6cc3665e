#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace quorvane {

// The value of a number written in Arabic digits (half or full width) or in kanji numerals
// (二十, 三百五, 二〇二四, 一万二千); none for anything else or for more than 16 digits.
std::optional<quint64> ParseJapaneseNumber(QStringView number);

// How a number is read on its own, in hiragana: さんびゃく, はっせん, いちまん.
QString ReadJapaneseNumber(quint64 value);

// A word that counts before a counter: numerals, or 何, which asks how many (何本 なんぼん).
struct CountingWord {
    QString reading;               // さん, にじゅう, なん
    std::optional<quint64> value;  // none for 何
};

// The counting word written `word` (三, 二十, ３, 何); none for anything else.
std::optional<CountingWord> ParseCountingWord(QStringView word);

// Where a count stands: a day right after its month is a date (一月一日 いちがつ ついたち).
enum class CountPlace { Alone, AfterMonth };

// How a number is read before a counter, in hiragana. The counter's own readings come from a
// small set of rules: the native counts (一人 ひとり, 二人 ふたり, 二日 ふつか … 十日 とおか,
// 二十日 はつか, 二十歳 はたち, 一晩 ひとばん), the first of the month (ついたち), the months and
// hours read apart (四月 しがつ, 九時 くじ), the doubled consonant after いち, ろく, はち, じゅう
// and ひゃく (一本 いっぽん, 六個 ろっこ), and the voiced sound after ん but not after よん (三本
// さんぼん, 何本 なんぼん, 何階 なんがい, 四分 よんぷん). A counter outside the rules keeps
// `counterReading`, the dictionary's.
QString ReadJapaneseCount(const CountingWord &number, QStringView counter,
                          const QString &counterReading, CountPlace place = CountPlace::Alone);

}  // namespace quorvane
