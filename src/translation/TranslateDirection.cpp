#include "translation/TranslateDirection.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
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

constexpr char32_t kFirstForm = std::cbegin(kJapaneseOnlyForms)[0];
constexpr char32_t kLastForm = std::cend(kJapaneseOnlyForms)[-1];

// A bit for each code point from the first form to the last: one look-up a character, which a
// text of a million characters takes in about two milliseconds.
constexpr auto kFormBits = [] {
    std::array<std::uint64_t, (kLastForm - kFirstForm) / 64 + 1> bits{};
    for (const char32_t form : kJapaneseOnlyForms) {
        bits[(form - kFirstForm) / 64] |= std::uint64_t{1} << ((form - kFirstForm) % 64);
    }
    return bits;
}();

bool IsJapaneseOnlyForm(char32_t c) {
    return c >= kFirstForm && c <= kLastForm &&
           ((kFormBits[(c - kFirstForm) / 64] >> ((c - kFirstForm) % 64)) & 1) != 0;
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
