#pragma once

#include <QAudioSink>
#include <QTimer>
#include <memory>

#include "voice/SoundSink.h"

namespace quorvane {

// The system's default sound device, through Qt Multimedia: sentences are handed to it as it
// takes them.
class SpeakerSink : public SoundSink {
    Q_OBJECT
public:
    explicit SpeakerSink(QObject *parent = nullptr);
    ~SpeakerSink() override;

    QString Unavailable() const override;
    void Play(const PcmAudio &audio) override;
    int waitingSentences() const override { return int(mWaiting.size()); }
    bool silent() const override;
    void Stop() override;

private:
    void OpenFor(const PcmAudio &audio);
    void Feed();
    void FailIfBroken();

    std::unique_ptr<QAudioSink> mSink;
    QIODevice *mDevice = nullptr;
    QList<QByteArray> mWaiting;
    qsizetype mHandedOver = 0;  // of the first sentence waiting
    QTimer mFeed;
};

// Reads `text` aloud with `voice` on the sound device, dispatching events until all has been
// heard; returns why it could not, or nothing. The terminal's --speak.
QString PlayOnSpeaker(const QString &text, const Voice &voice);

}  // namespace quorvane
