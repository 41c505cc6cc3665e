#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <atomic>
#include <optional>

#include "translation/TranslateDirection.h"
#include "voice/PcmAudio.h"

namespace quorvane {

// A speech engine's command: on Linux Open JTalk for Japanese, espeak-ng's pinyin voice for
// Mandarin; on Windows the system's own voices. Each reads one sentence on standard input and
// writes its audio as WAV on standard output, so that the text appears in no argument and no file.
struct Voice {
    TextLanguage language;
    QString program;
    QStringList arguments;
    // Mandarin given as tone-marked pinyin rather than as characters.
    bool readsPinyin = false;
    // A sentence takes either engine well under a second; one that takes this long hangs.
    int sentenceBoundMs = 20'000;
};

struct VoiceOrProblem {
    std::optional<Voice> voice;
    QString problem;  // one sentence: what to install, or why there is no voice
};

// The voice that speaks `language` here, or what to install for it. On Linux the engines are
// found on PATH; their data is looked up under the folder that QUORVANE_VOICE_DATA_ROOT of
// `environment` names, in place of the system's root, where it is set (tests point it at an empty
// folder). On Windows they are the system's SAPI voices.
VoiceOrProblem VoiceFor(TextLanguage language, const QProcessEnvironment &environment =
                                                   QProcessEnvironment::systemEnvironment());

// The engines that read each language here, in a sentence for --help.
QString VoicesInBrief();

struct SynthesisResult {
    PcmAudio audio;
    QString problem;  // empty, or why the engine gave no audio
};

// The audio of `words`, as the voice reads them. The engine runs in a process
// of its own, bounded in time: one that hangs, or `stop` set, ends it. Blocks until then; the
// window calls it off its own thread.
SynthesisResult Synthesize(const Voice &voice, const QString &words, const std::atomic_bool &stop);

// The PCM samples of a WAV file's bytes, also of one streamed with no length in its header;
// none when they are not 16-bit PCM.
std::optional<PcmAudio> PcmOfWave(const QByteArray &wave);

}  // namespace quorvane
