/*
 * Reads text aloud from a terminal, either into a wave file or through the play callback.
 * SpeakOnTerminal first checks that the text has something speakable and that the language has a
 * voice, then takes the file path when a file is named. Both paths end in an Outcome, whose
 * problem, if any, goes to the error device.
 */
#include "cli/TerminalSpeech.h"

#include <QSaveFile>

#include "cli/TerminalTranslation.h"
#include "common/ExitStatus.h"
#include "voice/Speech.h"
#include "voice/WaveFile.h"

namespace quorvane {

namespace {

struct Outcome {
    QString problem;
    // The status starts as Translated, so an empty Outcome means success.
    int status = ExitStatus::Translated;
};

// The reading written to `path` as it is made.
Outcome SpeakToFile(const QString &text, const Voice &voice, const QString &path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return {QStringLiteral("Could not write %1: %2").arg(path, file.errorString()),
                ExitStatus::CannotCreate};
    }
    WaveWriter writer(file);
    bool written = true;
    // stop stays false, so nothing here asks the reading to end early.
    const std::atomic_bool stop = false;
    const QString problem = Speak(
        text, voice,
        [&writer, &written](SpokenSentence &&sentence) {
            // Each sentence's audio goes to the file as it arrives; a failed write is kept in
            // written and also returned to Speak.
            written = writer.Write(sentence.audio);
            return written;
        },
        stop);
    if (!problem.isEmpty()) {
        // On a speech problem the partial file is dropped, leaving any earlier file at the path
        // untouched.
        file.cancelWriting();
        return {problem, ExitStatus::Unavailable};
    }
    // Finish and commit run only when every write succeeded, and the file is replaced only by a
    // commit that succeeds.
    if (!written || !writer.Finish() || !file.commit()) {
        return {QStringLiteral("Could not write %1: %2").arg(path, file.errorString()),
                ExitStatus::CannotCreate};
    }
    return {};
}

}  // namespace

int SpeakOnTerminal(const QString &text, TextLanguage language, const QString &waveFile,
                    const PlayAloud &play, QIODevice &errors) {
    if (SpeakableText(text).isEmpty()) {
        WriteLine(errors, NothingToReadMessage());
        return ExitStatus::NoTranslation;
    }
    const VoiceOrProblem voice = VoiceFor(language);
    if (!voice.voice) {
        WriteLine(errors, voice.problem);
        return ExitStatus::Unavailable;
    }
    Outcome outcome;
    if (!waveFile.isEmpty()) {
        outcome = SpeakToFile(text, *voice.voice, waveFile);
    } else {
        // Without a play callback the no-sound-device message is the problem, which makes the
        // status Unavailable.
        outcome.problem = play ? play(text, *voice.voice) : NoSoundDeviceMessage();
        outcome.status =
            outcome.problem.isEmpty() ? ExitStatus::Translated : ExitStatus::Unavailable;
    }
    if (!outcome.problem.isEmpty()) {
        WriteLine(errors, outcome.problem);
    }
    return outcome.status;
}

}  // namespace quorvane
