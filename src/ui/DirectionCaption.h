#pragma once

#include <QString>

#include "translation/TranslateDirection.h"

namespace quorvane {

// A direction as the window's buttons name it.
inline QString DirectionCaption(TranslateDirection direction) {
    return direction == TranslateDirection::Ja2Ch ? QStringLiteral("日 -> 中")
                                                  : QStringLiteral("中 -> 日");
}

}  // namespace quorvane
