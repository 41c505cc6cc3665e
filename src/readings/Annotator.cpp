/*
 * Japanese text goes to AnnotateJapanese; every other language goes to AnnotateChinese.
 */
#include "readings/Annotator.h"

#include "readings/ChineseReadings.h"
#include "readings/JapaneseReadings.h"

namespace quorvane {

Annotation Annotate(const QString &text, TextLanguage language) {
    return language == TextLanguage::Japanese ? AnnotateJapanese(text) : AnnotateChinese(text);
}

}  // namespace quorvane
