#pragma once

#include "readings/Annotator.h"

namespace quorvane {

// The readings of a Japanese text with MeCab and its IPA dictionary (mecab-ipadic-utf8): the
// reading of each word over its kanji, the okurigana left out (食[た]べる, 取[と]り消[け]し), a
// number and its counter read as one (三本 さんぼん). Thread-safe: one model and tagger for
// every thread, one lattice for each.
Annotation AnnotateJapanese(const QString &text);

// How `word` is read, given the whole word's reading in kana: each run of kanji with its part
// of the reading, the kana between them without one; the whole word with the whole reading where
// the kana do not line up.
ReadingSegments AlignOkurigana(const QString &word, const QString &reading);

// Katakana turned into hiragana; anything else kept.
QString ToHiragana(QString kana);

}  // namespace quorvane
