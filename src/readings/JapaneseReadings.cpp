#include "readings/JapaneseReadings.h"

#include "common/DataPlaces.h"
#include "common/LibraryFunctions.h"
#include "readings/JapaneseNumbers.h"
#include "readings/TextRuns.h"

#include <mecab.h>

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

struct MecabLibrary {
    decltype(&::mecab_model_new) newModel;
    decltype(&::mecab_model_new_tagger) newTagger;
    decltype(&::mecab_model_new_lattice) newLattice;
    decltype(&::mecab_lattice_destroy) destroyLattice;
    decltype(&::mecab_lattice_set_sentence2) setSentence;
    decltype(&::mecab_parse_lattice) parse;
    decltype(&::mecab_lattice_get_bos_node) firstNode;
};

// The library, loaded once; none where it cannot be.
const MecabLibrary *Mecab() {
    static const std::optional<MecabLibrary> library = []() -> std::optional<MecabLibrary> {
        LibraryFunctions file(u"mecab"_s, 2);
        MecabLibrary m{};
        file.LookUp(m.newModel, "mecab_model_new");
        file.LookUp(m.newTagger, "mecab_model_new_tagger");
        file.LookUp(m.newLattice, "mecab_model_new_lattice");
        file.LookUp(m.destroyLattice, "mecab_lattice_destroy");
        file.LookUp(m.setSentence, "mecab_lattice_set_sentence2");
        file.LookUp(m.parse, "mecab_parse_lattice");
        file.LookUp(m.firstNode, "mecab_lattice_get_bos_node");
        return file.allFound() ? std::optional(m) : std::nullopt;
    }();
    return library ? &*library : nullptr;
}

// The model and tagger that every thread shares, made at the first use and kept to the end (the
// dictionary is memory mapped). None where the library or the dictionary is missing.
struct Tagger {
    const MecabLibrary &mecab;
    mecab_t *tagger;
    mecab_model_t *model;
};

const Tagger *SharedTagger() {
    static const std::optional<Tagger> shared = []() -> std::optional<Tagger> {
        const MecabLibrary *mecab = Mecab();
        if (mecab == nullptr) {
            return std::nullopt;
        }
        // No resource file of the system's: the dictionary is named here. One argument each, as
        // the folder's path may hold spaces; MeCab takes paths in UTF-8.
        const QByteArray noResources = QProcess::nullDevice().toUtf8();
        const QByteArray dictionary =
            OtherProjectData(u"/var/lib/mecab/dic/ipadic-utf8"_s, u"mecab/ipadic-utf8"_s).toUtf8();
        const char *arguments[] = {"mecab", "-r", noResources.constData(), "-d",
                                   dictionary.constData()};
        mecab_model_t *model =
            mecab->newModel(int(std::size(arguments)), const_cast<char **>(arguments));
        mecab_t *tagger = model == nullptr ? nullptr : mecab->newTagger(model);
        if (tagger == nullptr) {
            return std::nullopt;
        }
        return Tagger{*mecab, tagger, model};
    }();
    return shared ? &*shared : nullptr;
}

// The reading of one text: the shared tagger, and a lattice, MeCab's parse state, which threads
// cannot share, made for the text alone. (A lattice kept for each thread, destroyed as the thread
// ended, made the MinGW build's process hang at its exit.)
class TextParse {
public:
    explicit TextParse(const Tagger &tagger)
        : tagger(tagger), lattice(tagger.mecab.newLattice(tagger.model)) {}
    ~TextParse() { tagger.mecab.destroyLattice(lattice); }
    TextParse(const TextParse &) = delete;
    TextParse &operator=(const TextParse &) = delete;

    const Tagger &tagger;
    mecab_lattice_t *const lattice;
};

// A word as MeCab read it: where it lies in the line, and its dictionary features.
struct Word {
    qsizetype begin;
    qsizetype end;
    QString text;
    QString reading;  // hiragana; "" where the dictionary has none
    bool isNumber;
    bool isCounter;
    bool isSuffix;
};

// The field of the IPA dictionary's features that holds the reading (not the pronunciation).
constexpr qsizetype kReadingField = 7;

// Where each UTF-16 unit of a line, and its end, begins in the line's UTF-8: MeCab's words are
// placed in bytes, and the words' texts are taken from the line itself (UTF-8 turned back into
// text would lose a byte order mark).
QList<qsizetype> Utf8Offsets(QStringView line) {
    QList<qsizetype> offsets;
    offsets.reserve(line.size() + 1);
    qsizetype offset = 0;
    for (QChar c : line) {
        offsets.append(offset);
        // A surrogate pair is four bytes, two for each half.
        offset += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 || c.isSurrogate() ? 2 : 3;
    }
    offsets.append(offset);
    return offsets;
}

// The words of the line from `from` on, placed in the whole line.
QList<Word> WordsOf(const TextParse &parse, QStringView line, qsizetype from) {
    const Tagger &tagger = parse.tagger;
    mecab_lattice_t *lattice = parse.lattice;
    const QStringView rest = line.sliced(from);
    const QByteArray utf8 = rest.toUtf8();
    const QList<qsizetype> offsets = Utf8Offsets(rest);
    const auto unitAt = [&offsets](qsizetype byte) {
        return qsizetype(std::lower_bound(offsets.begin(), offsets.end(), byte) - offsets.begin());
    };
    tagger.mecab.setSentence(lattice, utf8.constData(), size_t(utf8.size()));
    QList<Word> words;
    if (offsets.last() != utf8.size() || tagger.mecab.parse(tagger.tagger, lattice) == 0) {
        return words;
    }
    for (const mecab_node_t *node = tagger.mecab.firstNode(lattice); node != nullptr;
         node = node->next) {
        if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE || node->length == 0) {
            continue;
        }
        const qsizetype begin = from + unitAt(node->surface - utf8.constData());
        const qsizetype end = from + unitAt(node->surface - utf8.constData() + node->length);
        const QStringList features = QString::fromUtf8(node->feature).split(u',');
        const QString reading = features.value(kReadingField);
        words.append({begin, end, line.sliced(begin, end - begin).toString(),
                      reading == u"*" ? QString() : ToHiragana(reading),
                      features.value(0) == u"名詞" && features.value(1) == u"数",
                      features.value(1) == u"接尾" && features.value(2) == u"助数詞",
                      features.value(1) == u"接尾"});
    }
    return words;
}

bool HasHan(const QString &text) {
    for (char32_t c : text.toUcs4()) {
        if (IsHan(c)) {
            return true;
        }
    }
    return false;
}

// Whether a word counts: kanji numerals or digits (三, 二十, 100), or 何.
bool IsCountingWord(const Word &word) {
    return word.isNumber && ParseCountingWord(word.text).has_value();
}

// Where a count stands: after a month's name (一月一日, 来月一日) a day is a date; after a count
// of months (一ヶ月一日, read かげつ) it is not.
CountPlace PlaceOf(const QList<Word> &words, qsizetype first) {
    if (first == 0) {
        return CountPlace::Alone;
    }
    const Word &before = words[first - 1];
    return before.end == words[first].begin && before.text.endsWith(u'月') &&
                   !before.reading.endsWith(u"かげつ")
               ? CountPlace::AfterMonth
               : CountPlace::Alone;
}

// The numbers in `words` from `first` on, with the counter after them: the numerals and the
// counter read as one (三本 さんぼん, 3人 さんにん, 何本 なんぼん); kanji numerals without a
// counter read as a number (三百 さんびゃく); digits without one left unread. Returns the index
// after the words it took, or `first` where they are not read as a count.
qsizetype AppendNumber(const QList<Word> &words, qsizetype first, ReadingSegments &segments) {
    qsizetype last = first;
    QString numerals = words[first].text;
    while (last + 1 < words.size() && IsCountingWord(words[last + 1]) &&
           words[last + 1].begin == words[last].end) {
        ++last;
        numerals += words[last].text;
    }
    const std::optional<CountingWord> number = ParseCountingWord(numerals);
    const qsizetype next = last + 1;
    if (!number) {
        return first;
    }
    if (next < words.size() && words[next].isCounter && words[next].begin == words[last].end) {
        const Word &counter = words[next];
        AppendSegment(segments, {numerals + counter.text,
                                 ReadJapaneseCount(*number, counter.text, counter.reading,
                                                   PlaceOf(words, first))});
        return next + 1;
    }
    if (!number->value) {
        return first;
    }
    AppendSegment(segments, {numerals, HasHan(numerals) ? number->reading : QString()});
    return next;
}

// 中 after a length of time, "throughout", is じゅう (一日中 いちにちじゅう, 一晩中). Where a count
// stands before it, MeCab may have joined 中 to the next word (中風) or read the next word as a
// suffix (一日中雨 as 雨 う): returns where the line is read afresh after such a 中, none where it
// is not. `counted`: the word at `i` ended a count.
std::optional<qsizetype> AfterThroughout(QStringView line, const QList<Word> &words, qsizetype i,
                                         bool counted, ReadingSegments &segments) {
    const Word &word = words[i];
    const qsizetype end = word.end;
    if (counted && end < line.size() && line[end] == u'中') {
        segments.last().text += u'中';
        segments.last().reading += u"じゅう"_s;
        return end + 1;
    }
    const bool endsThroughout = word.text.endsWith(u'中') && word.reading.endsWith(u"じゅう");
    if (endsThroughout && i + 1 < words.size() && words[i + 1].isSuffix) {
        return words[i + 1].begin;
    }
    return std::nullopt;
}

// Reads the line from `from` on into `segments`. Returns where the line is to be read afresh, or
// its size once it is read to its end.
qsizetype ReadFrom(const TextParse &parse, QStringView line, qsizetype from,
                   ReadingSegments &segments) {
    const QList<Word> words = WordsOf(parse, line, from);
    qsizetype end = from;
    // What MeCab passed over (spaces) and anything it left at the end, unread.
    const auto appendGapTo = [&](qsizetype begin) {
        if (begin > end) {
            AppendSegment(segments, {line.sliced(end, begin - end).toString(), {}});
        }
    };
    for (qsizetype i = 0; i < words.size();) {
        const Word &word = words[i];
        appendGapTo(word.begin);
        qsizetype next = IsCountingWord(word) ? AppendNumber(words, i, segments) : i;
        const bool counted = next > i + 1 && words[next - 1].isCounter;
        if (next == i) {
            const bool needsReading = !word.reading.isEmpty() && HasHan(word.text);
            for (ReadingSegment &segment : needsReading ? AlignOkurigana(word.text, word.reading)
                                                        : ReadingSegments{{word.text, {}}}) {
                AppendSegment(segments, std::move(segment));
            }
            next = i + 1;
        }
        end = words[next - 1].end;
        if (const std::optional<qsizetype> afresh =
                AfterThroughout(line, words, next - 1, counted, segments)) {
            return *afresh;
        }
        i = next;
    }
    appendGapTo(line.size());
    return line.size();
}

ReadingSegments ReadLine(const TextParse &parse, QStringView line) {
    ReadingSegments segments;
    for (qsizetype from = 0; from < line.size();) {
        from = ReadFrom(parse, line, from, segments);
    }
    return segments;
}

// A piece of a word: a run of kanji, or of anything else (kana mostly).
struct WordRun {
    QString text;
    bool isHan;
};

QList<WordRun> RunsOf(const QString &word) {
    QList<WordRun> runs;
    for (char32_t c : word.toUcs4()) {
        // ヶ and ヵ in a counter (三ヶ月) are read like the kanji they stand for.
        const bool isHan = IsHan(c) || c == U'ヶ' || c == U'ヵ';
        if (runs.isEmpty() || runs.last().isHan != isHan) {
            runs.append({{}, isHan});
        }
        runs.last().text += QString::fromUcs4(&c, 1);
    }
    return runs;
}

// Lines the runs from `run` on up with `reading` from `from` on: each kanji run takes as little of
// the reading as lets the rest match. Fills `parts` with the kanji runs' readings.
bool Align(const QList<WordRun> &runs, qsizetype run, const QString &reading, qsizetype from,
           QStringList &parts) {
    if (run == runs.size()) {
        return from == reading.size();
    }
    if (!runs[run].isHan) {
        const QString kana = ToHiragana(runs[run].text);
        return QStringView(reading).sliced(from).startsWith(kana) &&
               Align(runs, run + 1, reading, from + kana.size(), parts);
    }
    for (qsizetype length = 1; from + length <= reading.size(); ++length) {
        parts.append(reading.sliced(from, length));
        if (Align(runs, run + 1, reading, from + length, parts)) {
            return true;
        }
        parts.removeLast();
    }
    return false;
}

// Words longer than this are read whole: the alignment tries every split of the reading.
constexpr qsizetype kLongestAlignedWord = 24;

}  // namespace

QString ToHiragana(QString kana) {
    for (QChar &c : kana) {
        if (c >= u'ァ' && c <= u'ヶ') {
            c = QChar(c.unicode() - (u'ァ' - u'ぁ'));
        }
    }
    return kana;
}

ReadingSegments AlignOkurigana(const QString &word, const QString &reading) {
    const QList<WordRun> runs = RunsOf(word);
    QStringList parts;
    if (runs.size() == 1 || word.size() > kLongestAlignedWord ||
        !Align(runs, 0, reading, 0, parts)) {
        return {{word, reading}};
    }
    ReadingSegments segments;
    for (const WordRun &run : runs) {
        segments.append({run.text, run.isHan ? parts.takeFirst() : QString()});
    }
    return segments;
}

Annotation AnnotateJapanese(const QString &text) {
    const Tagger *tagger = SharedTagger();
    if (tagger == nullptr) {
        return {UnreadText(text), u"无法显示日语读音：找不到 MeCab 的日语词典。"_s +
                                      MissingPartAdvice(u"请安装软件包 mecab-ipadic-utf8。"_s)};
    }
    const TextParse parse(*tagger);
    return {ReadLines(text, [&parse](QStringView line) { return ReadLine(parse, line); }), {}};
}

}  // namespace quorvane
