/*
 * Turns Japanese numerals into values and kana readings, and reads a number together with its
 * counter. ParseJapaneseNumber reads either plain digits (Arabic, full width or kanji) or numerals
 * with units. ReadJapaneseNumber spells a value in hiragana four digits at a time through
 * ReadGroup, and ParseCountingWord pairs the two, also accepting 何 with no value.
 * ReadJapaneseCount then joins that reading to a counter: first a whole reading from the Counters
 * table, else the first ending rule that matches, else the counter's plain reading.
 */
#include "readings/JapaneseNumbers.h"

#include <QHash>
#include <QList>

#include <algorithm>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// Sixteen nines: the most 兆 this allows is 9999, so ReadJapaneseNumber never hands ReadGroup more
// than four digits for a group.
constexpr quint64 kLargestNumber = 9'999'999'999'999'999ULL;

// The value of a digit, Arabic (half or full width) or kanji; none for anything else.
std::optional<int> DigitValue(QChar c) {
    static constexpr std::u16string_view kKanjiDigits = u"〇一二三四五六七八九";
    if (c >= u'0' && c <= u'9') {
        return c.unicode() - u'0';
    }
    if (c >= u'０' && c <= u'９') {
        return c.unicode() - u'０';
    }
    // A kanji digit's value is its index in kKanjiDigits, so 〇 is 0 and 九 is 9.
    const auto kanji = kKanjiDigits.find(c.unicode());
    return kanji == std::u16string_view::npos ? std::nullopt : std::optional(int(kanji));
}

// The power of ten of a unit within a group of four digits (十 百 千), or of a group (万 億 兆).
std::optional<quint64> UnitValue(QChar c) {
    switch (c.unicode()) {
        case u'十':
            return 10;
        case u'百':
            return 100;
        case u'千':
            return 1000;
        case u'万':
            return 10'000;
        case u'億':
            return 100'000'000;
        case u'兆':
            return 1'000'000'000'000ULL;
        default:
            return std::nullopt;
    }
}

// Digits one after another: 二〇二四, 2024.
std::optional<quint64> ParseDigits(QStringView number) {
    quint64 value = 0;
    for (QChar c : number) {
        const std::optional<int> digit = DigitValue(c);
        // Checked before multiplying: a value of at most kLargestNumber / 10 times ten plus nine
        // still fits within kLargestNumber.
        if (!digit || value > kLargestNumber / 10) {
            return std::nullopt;
        }
        value = value * 10 + *digit;
    }
    return value;
}

// Numerals with units: 三百五, 一万二千, 十. A unit without a digit before it counts one (百, 万).
std::optional<quint64> ParseWithUnits(QStringView number) {
    // `digits` collects the digits since the last unit, `group` the sum below 万, and `total` the
    // sum of finished 万, 億 and 兆 groups. For 一万二千三百五 these are total 10000, then group 2000 and
    // 2300, then digits 5, giving 12305. A trailing digit adds as ones, so 三百五 is 305.
    quint64 total = 0;
    quint64 group = 0;
    quint64 digits = 0;
    bool hasDigits = false;
    for (QChar c : number) {
        const std::optional<int> digit = DigitValue(c);
        const std::optional<quint64> unit = UnitValue(c);
        if (digit) {
            digits = digits * 10 + quint64(*digit);
            hasDigits = true;
        } else if (unit && *unit < 10'000) {
            // A unit below 万 multiplies only the digits just before it, or one where there are
            // none (百 is 100).
            group += (hasDigits ? digits : 1) * *unit;
        } else if (unit) {
            // A large unit multiplies everything since the last large unit, or one where that is
            // zero (万 alone is 10000), then starts a new group.
            const quint64 groupValue = group + digits;
            total += (groupValue == 0 ? 1 : groupValue) * *unit;
            group = 0;
        } else {
            return std::nullopt;
        }
        // Each unit ends the digits before it, so the next digit begins a new multiplier.
        if (!digit) {
            digits = 0;
            hasDigits = false;
        }
        // These checks run after every character and keep each running part within kLargestNumber.
        if (total > kLargestNumber || group > kLargestNumber || digits > kLargestNumber) {
            return std::nullopt;
        }
    }
    return total + group + digits;
}

// Index i holds the reading of digit i, with よん for 4, なな for 7 and きゅう for 9.
const std::array<QString, 10> &DigitReadings() {
    static const std::array<QString, 10> readings = {u"ぜろ"_s, u"いち"_s,  u"に"_s,   u"さん"_s,
                                                     u"よん"_s, u"ご"_s,    u"ろく"_s, u"なな"_s,
                                                     u"はち"_s, u"きゅう"_s};
    return readings;
}

// 1 to 9999: the sound changes of 百 and 千 (さんびゃく, ろっぴゃく, はっぴゃく, さんぜん,
// はっせん).
QString ReadGroup(quint64 value) {
    const auto &digit = DigitReadings();
    // `value` must be below 10000, or `thousands` would index past the ten digit readings. As a
    // trace, 3608 gives さんぜん, ろっぴゃく, nothing for the zero tens, then はち.
    const int thousands = int(value / 1000);
    const int hundreds = int(value / 100 % 10);
    const int tens = int(value / 10 % 10);
    const int ones = int(value % 10);
    QString reading;
    if (thousands > 0) {
        static const QHash<int, QString> kSpecial = {
            {1, u"せん"_s}, {3, u"さんぜん"_s}, {8, u"はっせん"_s}};
        reading += kSpecial.value(thousands, digit[thousands] + u"せん"_s);
    }
    if (hundreds > 0) {
        static const QHash<int, QString> kSpecial = {
            {1, u"ひゃく"_s}, {3, u"さんびゃく"_s}, {6, u"ろっぴゃく"_s}, {8, u"はっぴゃく"_s}};
        reading += kSpecial.value(hundreds, digit[hundreds] + u"ひゃく"_s);
    }
    if (tens > 0) {
        // Ten alone is じゅう, not いちじゅう; 1 before 百 and 千 is left out by their tables in the same
        // way.
        reading += (tens == 1 ? QString() : digit[tens]) + u"じゅう"_s;
    }
    if (ones > 0) {
        reading += digit[ones];
    }
    return reading;
}

// An ending of a number's reading and what it and the counter become after it.
using SoundRule = std::pair<QString, QString>;

// A counter and how it is read: `plain` after most numbers, the rules for the endings that change
// it, whole readings for some values, and for some values after a month (a date).
struct CounterRules {
    QString plain;
    // Tried in order, and the first ending the number's reading ends with wins.
    QList<SoundRule> endings;
    // Keyed by value, and used ahead of `endings`, so these readings replace the number's reading
    // entirely (1 人 is ひとり).
    QHash<quint64, QString> whole;
    // Used instead of `whole` only for the values it holds when the count follows a month, so 1日
    // is ついたち in a date and いちにち otherwise.
    QHash<quint64, QString> inDate;
};

// The doubled consonant after いち, ろく, はち, じゅう and ひゃく: `doubled` is the counter after
// っ.
QList<SoundRule> Doubled(const QString &doubled) {
    return {{u"いち"_s, u"いっ"_s + doubled},
            {u"ろく"_s, u"ろっ"_s + doubled},
            {u"はち"_s, u"はっ"_s + doubled},
            {u"じゅう"_s, u"じゅっ"_s + doubled},
            {u"ひゃく"_s, u"ひゃっ"_s + doubled}};
}

// After ん (さん, せん, まん, なん) the counter is voiced, `voiced`; after よん it stays `plain`.
QList<SoundRule> VoicedAfterN(const QString &plain, const QString &voiced) {
    // よん ends in ん too, so its rule must come first to keep the counter plain (よんほん rather than
    // よんぼん).
    return {{u"よん"_s, u"よん"_s + plain}, {u"ん"_s, u"ん"_s + voiced}};
}

// Counters of the h row: ほん, はい, ひき (いっぽん, さんぼん, よんほん).
CounterRules HRow(const QString &plain, const QString &doubled, const QString &voiced) {
    // The doubled rules cover 1, 6, 8, 10 and 100 (いっぽん, ひゃっぽん), and the ん rule covers 3, 1000, 万
    // and なん (さんぼん, なんぼん).
    return {plain, Doubled(doubled) + VoicedAfterN(plain, voiced), {}, {}};
}

const QHash<QString, CounterRules> &Counters() {
    // Built once at the first call; the keys are the counter's own characters, so ヶ月, か月 and カ月
    // each need an entry.
    static const QHash<QString, CounterRules> counters = [] {
        const CounterRules months = {u"かげつ"_s, Doubled(u"かげつ"_s), {}, {}};
        // Only いち, はち and じゅう change before さい, and 20 years is read as a whole, はたち.
        const CounterRules years = {u"さい"_s,
                                    {{u"いち"_s, u"いっさい"_s},
                                     {u"はち"_s, u"はっさい"_s},
                                     {u"じゅう"_s, u"じゅっさい"_s}},
                                    {{20, u"はたち"_s}},
                                    {}};
        return QHash<QString, CounterRules>{
            {u"人"_s, {u"にん"_s, {}, {{1, u"ひとり"_s}, {2, u"ふたり"_s}, {4, u"よにん"_s}}, {}}},
            {u"晩"_s, {u"ばん"_s, {}, {{1, u"ひとばん"_s}, {2, u"ふたばん"_s}}, {}}},
            {u"日"_s,
             {u"にち"_s,
              {},
              {{2, u"ふつか"_s},
               {3, u"みっか"_s},
               {4, u"よっか"_s},
               {5, u"いつか"_s},
               {6, u"むいか"_s},
               {7, u"なのか"_s},
               {8, u"ようか"_s},
               {9, u"ここのか"_s},
               {10, u"とおか"_s},
               {14, u"じゅうよっか"_s},
               {20, u"はつか"_s},
               {24, u"にじゅうよっか"_s}},
              {{1, u"ついたち"_s}}}},
            {u"月"_s,
             {u"がつ"_s, {}, {{4, u"しがつ"_s}, {7, u"しちがつ"_s}, {9, u"くがつ"_s}}, {}}},
            {u"時"_s, {u"じ"_s, {}, {{4, u"よじ"_s}, {7, u"しちじ"_s}, {9, u"くじ"_s}}, {}}},
            {u"年"_s, {u"ねん"_s, {}, {{4, u"よねん"_s}}, {}}},
            {u"本"_s, HRow(u"ほん"_s, u"ぽん"_s, u"ぼん"_s)},
            {u"杯"_s, HRow(u"はい"_s, u"ぱい"_s, u"ばい"_s)},
            {u"匹"_s, HRow(u"ひき"_s, u"ぴき"_s, u"びき"_s)},
            {u"分"_s,
             {u"ふん"_s, Doubled(u"ぷん"_s) + QList<SoundRule>{{u"ん"_s, u"んぷん"_s}}, {}, {}}},
            {u"個"_s, {u"こ"_s, Doubled(u"こ"_s), {}, {}}},
            {u"回"_s, {u"かい"_s, Doubled(u"かい"_s), {}, {}}},
            {u"階"_s, {u"かい"_s, Doubled(u"かい"_s) + VoicedAfterN(u"かい"_s, u"がい"_s), {}, {}}},
            {u"軒"_s, {u"けん"_s, Doubled(u"けん"_s) + VoicedAfterN(u"けん"_s, u"げん"_s), {}, {}}},
            {u"ヶ月"_s, months},
            {u"か月"_s, months},
            {u"カ月"_s, months},
            {u"歳"_s, years},
            {u"才"_s, years},
        };
    }();
    return counters;
}

}  // namespace

std::optional<quint64> ParseJapaneseNumber(QStringView number) {
    if (number.isEmpty()) {
        return std::nullopt;
    }
    // A single unit character anywhere sends the whole string to ParseWithUnits, so a mix like 3万
    // gives 30000.
    const bool hasUnits =
        std::any_of(number.begin(), number.end(), [](QChar c) { return UnitValue(c).has_value(); });
    return hasUnits ? ParseWithUnits(number) : ParseDigits(number);
}

QString ReadJapaneseNumber(quint64 value) {
    if (value == 0) {
        return DigitReadings()[0];
    }
    static const std::array<std::pair<quint64, QString>, 3> kGroups = {{
        {1'000'000'000'000ULL, u"ちょう"_s},
        {100'000'000ULL, u"おく"_s},
        {10'000ULL, u"まん"_s},
    }};
    QString reading;
    // Largest group first: 120000005 reads いち おく, then 2000 of 万 as にせん まん, then ご. ReadGroup(1)
    // gives いち, so 万 alone reads いちまん.
    for (const auto &[size, name] : kGroups) {
        if (value >= size) {
            reading += ReadGroup(value / size) + name;
            value %= size;
        }
    }
    if (value > 0) {
        reading += ReadGroup(value);
    }
    return reading;
}

std::optional<CountingWord> ParseCountingWord(QStringView word) {
    // 何 has no value, so ReadJapaneseCount can use only the ending rules for it (何本 なんぼん).
    if (word == u"何") {
        return CountingWord{u"なん"_s, std::nullopt};
    }
    const std::optional<quint64> value = ParseJapaneseNumber(word);
    return value ? std::optional(CountingWord{ReadJapaneseNumber(*value), value}) : std::nullopt;
}

QString ReadJapaneseCount(const CountingWord &number, QStringView counter,
                          const QString &counterReading, CountPlace place) {
    // A counter missing from the table is simply appended with the reading the caller gives.
    const auto rules = Counters().constFind(counter.toString());
    if (rules == Counters().cend()) {
        return number.reading + counterReading;
    }
    if (number.value) {
        const QHash<quint64, QString> &whole =
            place == CountPlace::AfterMonth && rules->inDate.contains(*number.value) ? rules->inDate
                                                                                     : rules->whole;
        if (const auto found = whole.constFind(*number.value); found != whole.cend()) {
            return *found;
        }
    }
    // Endings also match inside longer readings: じゅういち ends in いち, so 11本 is じゅういっぽん.
    for (const auto &[ending, changed] : rules->endings) {
        if (number.reading.endsWith(ending)) {
            return number.reading.chopped(ending.size()) + changed;
        }
    }
    return number.reading + rules->plain;
}

}  // namespace quorvane
