#pragma once

#include <QIODevice>
#include <QString>
#include <functional>

#include "voice/Voice.h"

namespace quorvane {

// Plays `text` aloud with `voice` until it has all been heard; returns why it could not (no sound
// device, an engine that failed), or nothing.
using PlayAloud = std::function<QString(const QString &text, const Voice &voice)>;

// --speak: `text` read aloud in `language`, played with `play` or, when `waveFile` names one,
// written to that WAV file, which is left as it was when the reading fails. Returns the run's
// exit status; messages go to `errors`.
int SpeakOnTerminal(const QString &text, TextLanguage language, const QString &waveFile,
                    const PlayAloud &play, QIODevice &errors);

}  // namespace quorvane
