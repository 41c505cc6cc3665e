#include "translation/TranslateDirection.h"

#include <QString>
#include <algorithm>
#include <iterator>

namespace quorvane {

namespace {

// Kanji that Japan's standard lists hold and Chinese does not write (駅, 図, 広, 様, 売).
constexpr char32_t kJapaneseOnlyForms[] = {
#include "translation/JapaneseOnlyForms.inc"
};
static_assert(std::is_sorted(std::cbegin(kJapaneseOnlyForms), std::cend(kJapaneseOnlyForms)));

bool IsKana(char32_t c) {
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) ||
           (c >= 0xFF66 && c <= 0xFF9F);
}

bool IsJapaneseOnlyForm(char32_t c) {
    return std::binary_search(std::cbegin(kJapaneseOnlyForms), std::cend(kJapaneseOnlyForms), c);
}

// The text's characters, each whole: a pair of surrogates is one.
template <typename Test>
bool AnyCharacter(QStringView text, Test test) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (test(c)) {
            return true;
        }
    }
    return false;
}

}  // namespace

TranslateDirection DirectionOfText(const QString &text) {
    return AnyCharacter(text, [](char32_t c) { return IsKana(c) || IsJapaneseOnlyForm(c); })
               ? TranslateDirection::Ja2Ch
               : TranslateDirection::Ch2Ja;
}

}  // namespace quorvane
