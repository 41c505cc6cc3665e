#pragma once

#include "readings/Annotator.h"

namespace quorvane {

Annotation AnnotateChinese(const QString &text);

}  // namespace quorvane
