#pragma once

#include "common/TextLanguage.h"

class QString;

namespace quorvane {

enum class TranslateDirection { Ja2Ch, Ch2Ja };

// The direction for a text typed without choosing one: kana, or a kanji form that only Japanese
// writes (駅, 図), mean Japanese source text.
TranslateDirection DirectionOfText(const QString &text);

constexpr TextLanguage SourceLanguage(TranslateDirection direction) {
    return direction == TranslateDirection::Ja2Ch ? TextLanguage::Japanese : TextLanguage::Chinese;
}

constexpr TextLanguage TargetLanguage(TranslateDirection direction) {
    return direction == TranslateDirection::Ja2Ch ? TextLanguage::Chinese : TextLanguage::Japanese;
}

}  // namespace quorvane
