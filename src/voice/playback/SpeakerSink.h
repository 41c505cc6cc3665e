#pragma once

#include <memory>

#include "voice/SoundSink.h"

namespace quorvane {

class SoundDevice;

// The speaker module beside this program: where an installation puts it, and the build too.
QString SpeakerModuleBesideProgram();

// The system's default sound device, through the speaker module, loaded at the first sentence
// or question: a program that never reads aloud never loads the sound libraries.
class SpeakerSink : public SoundSink {
    Q_OBJECT
public:
    explicit SpeakerSink(QString module = SpeakerModuleBesideProgram(), QObject *parent = nullptr);
    ~SpeakerSink() override;

    QString Unavailable() override;
    void Play(const PcmAudio &audio) override;
    int waitingSentences() const override;
    bool silent() const override;
    void Stop() override;

private:
    // The device, the module loaded on the first call; null when the module cannot be.
    SoundDevice *Device();

    QString mModule;
    std::unique_ptr<SoundDevice> mDevice;
    bool mLoadTried = false;
};

// Reads `text` aloud with `voice` on the sound device, dispatching events until all has been
// heard; returns why it could not, or nothing. The terminal's --speak.
QString PlayOnSpeaker(const QString &text, const Voice &voice);

}  // namespace quorvane
