#pragma once

#include "voice/SoundSink.h"

// A sound sink that keeps what it is given and plays nothing until told: the test machines have
// no sound device.
class HeldSink : public quorvane::SoundSink {
public:
    QString Unavailable() override { return {}; }
    void Play(const quorvane::PcmAudio &audio) override { waiting.append(audio); }
    int waitingSentences() const override { return int(waiting.size()); }
    bool silent() const override { return waiting.isEmpty(); }
    void Stop() override { waiting.clear(); }
    // Plays every sentence waiting.
    void PlayAll() {
        played += waiting.size();
        waiting.clear();
        emit sentenceHandedOver();
        emit drained();
    }

    QList<quorvane::PcmAudio> waiting;
    qsizetype played = 0;
};
