#pragma once

#include "common/TextLanguage.h"
#include "readings/ReadingSegment.h"

namespace quorvane {

struct Annotation {
    ReadingSegments segments;  // joined, they give the text exactly
    QString problem;           // empty, or one plain sentence naming the package to install
};

// Thread-safe. The first call for a language loads its dictionary (a few hundred ms): call it off
// the GUI thread. Japanese: hiragana over kanji; Chinese: tone-marked pinyin, syllables apart by
// spaces. A text whose dictionary cannot be loaded comes back whole, without readings, and with
// the problem.
Annotation Annotate(const QString &text, TextLanguage language);

}  // namespace quorvane
