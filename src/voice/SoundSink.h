#pragma once

#include <QObject>

#include "voice/Voice.h"

namespace quorvane {

// Where a reading's audio is heard: the sound device, or in tests a stand-in.
class SoundSink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Why nothing can be heard here, or nothing; may load what the device needs.
    virtual QString Unavailable() = 0;
    // Queues a sentence's audio after what plays.
    virtual void Play(const PcmAudio &audio) = 0;
    // The sentences queued and not yet all handed to the device.
    virtual int waitingSentences() const = 0;
    // Whether nothing waits and nothing plays.
    virtual bool silent() const = 0;
    // Silences what plays and drops what waits.
    virtual void Stop() = 0;

signals:
    // A sentence went to the device whole: the next may be made.
    void sentenceHandedOver();
    // All that was queued has been heard: the sink fell silent.
    void drained();
    // The device stopped playing; what was queued is dropped.
    void failed(const QString &problem);
};

}  // namespace quorvane
