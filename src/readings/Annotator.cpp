#include "readings/Annotator.h"

#include "readings/ChineseReadings.h"
#include "readings/JapaneseReadings.h"

namespace quorvane {

Annotation Annotate(const QString &text, ReadingLanguage language) {
    return language == ReadingLanguage::Japanese ? AnnotateJapanese(text) : AnnotateChinese(text);
}

}  // namespace quorvane
