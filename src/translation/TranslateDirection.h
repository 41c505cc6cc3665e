#pragma once

class QString;

namespace quorvane {

enum class TranslateDirection { Ja2Ch, Ch2Ja };

enum class TextLanguage { Japanese, Chinese };

// The direction for a text typed without choosing one: kana mean Japanese source text.
TranslateDirection DirectionOfText(const QString &text);

constexpr TextLanguage SourceLanguage(TranslateDirection direction) {
    return direction == TranslateDirection::Ja2Ch ? TextLanguage::Japanese : TextLanguage::Chinese;
}

constexpr TextLanguage TargetLanguage(TranslateDirection direction) {
    return direction == TranslateDirection::Ja2Ch ? TextLanguage::Chinese : TextLanguage::Japanese;
}

}  // namespace quorvane
