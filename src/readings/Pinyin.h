#pragma once

#include <QString>
#include <QStringView>

namespace quorvane {

// Pinyin with tone numbers, as CC-CEDICT writes it ("yin2 hang2", "lu:4", "de5"), with tone
// marks: "yín háng", "lǜ", "de" (the neutral tone unmarked), in lower case.
QString TonedPinyin(QStringView numbered);

// The tone of a tone-marked syllable: 1 to 4, or 5 for the neutral tone ("ma").
int ToneOf(QStringView syllable);

}  // namespace quorvane
