#pragma once

#include <QIODevice>
#include <QString>

#include "cli/TerminalTranslation.h"
#include "readings/Annotator.h"

namespace quorvane {

// The text's readings, without translating and without the network: the form flash-card
// programs read (今日[きょう]は 晴[は]れです。), or a JSON array a line of the text, each element
// {"text": …} or {"text": …, "reading": …}. A dictionary that cannot be loaded is named on
// `errors`. Returns the run's exit status.
int ReadingsOnTerminal(const QString &text, TextLanguage language, AnswerForm form,
                       QIODevice &output, QIODevice &errors);

// One line's readings as a JSON array on a line of its own.
QByteArray ReadingsJsonLine(const ReadingSegments &segments);

}  // namespace quorvane
