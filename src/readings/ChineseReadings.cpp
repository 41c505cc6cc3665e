#include "readings/ChineseReadings.h"

#include "readings/TextRuns.h"

using namespace Qt::StringLiterals;

namespace quorvane {

Annotation AnnotateChinese(const QString &text) {
    return {UnreadText(text), u"无法显示汉语拼音：找不到 CC-CEDICT 词典。"_s};
}

}  // namespace quorvane
