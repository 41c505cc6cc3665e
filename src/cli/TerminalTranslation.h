#pragma once

#include <QIODevice>
#include <QString>

#include "config/Configuration.h"
#include "history/History.h"
#include "translation/TranslationJob.h"

namespace quorvane {

// `text` and a line end on `device`, in UTF-8.
void WriteLine(QIODevice &device, const QString &text);

// The text through the chain on a job of its own, waited for in an event loop: the translation
// on `output` as it arrives, and a line end; why there is none on `errors`. Returns the run's
// exit status. The translation is kept in `history`, when there is one.
int TranslateOnTerminal(const QString &text, TranslateDirection direction, const KeyedChain &keyed,
                        const JobSettings &settings, QIODevice &output, QIODevice &errors,
                        History *history = nullptr);

// How a comparison writes each service's answer: a card of lines, or a JSON object a line.
enum class AnswerForm { Text, Json };

// The text through every service of the chain at once, each answer on `output` as it comes.
// Returns 0 when a service translated, else the status of the worst answer. Each translation is
// kept in `history`, when there is one.
int CompareOnTerminal(const QString &text, TranslateDirection direction, const KeyedChain &keyed,
                      const JobSettings &settings, AnswerForm form, QIODevice &output,
                      History *history = nullptr);

}  // namespace quorvane
