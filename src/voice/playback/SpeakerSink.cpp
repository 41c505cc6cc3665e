#include "voice/playback/SpeakerSink.h"

#include <QEventLoop>
#include <QMediaDevices>

#include "voice/ReadAloud.h"

namespace quorvane {

namespace {

// How often the device is given what it has room for: well within its own buffer's length.
constexpr int FeedIntervalMs = 10;

}  // namespace

SpeakerSink::SpeakerSink(QObject *parent) : SoundSink(parent) {
    mFeed.setInterval(FeedIntervalMs);
    connect(&mFeed, &QTimer::timeout, this, &SpeakerSink::Feed);
}

SpeakerSink::~SpeakerSink() = default;

QString SpeakerSink::Unavailable() const {
    return QMediaDevices::defaultAudioOutput().isNull() ? NoSoundDeviceMessage() : QString();
}

void SpeakerSink::OpenFor(const PcmAudio &audio) {
    QAudioFormat format;
    format.setSampleRate(audio.sampleRate);
    format.setChannelCount(audio.channels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (mSink && mSink->format() == format) {
        return;
    }
    mSink = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), format);
    connect(mSink.get(), &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::IdleState && mWaiting.isEmpty()) {
            emit drained();
        }
    });
    mDevice = mSink->start();
}

void SpeakerSink::Play(const PcmAudio &audio) {
    OpenFor(audio);
    mWaiting.append(audio.samples);
    Feed();
    mFeed.start();
}

void SpeakerSink::Feed() {
    while (!mWaiting.isEmpty() && mDevice && mSink->bytesFree() > 0) {
        const QByteArray &sentence = mWaiting.front();
        const qint64 written =
            mDevice->write(sentence.constData() + mHandedOver,
                           std::min(mSink->bytesFree(), sentence.size() - mHandedOver));
        if (written <= 0) {
            break;
        }
        mHandedOver += written;
        if (mHandedOver == sentence.size()) {
            mWaiting.removeFirst();
            mHandedOver = 0;
            emit sentenceHandedOver();
        }
    }
    if (mWaiting.isEmpty()) {
        mFeed.stop();
    }
}

bool SpeakerSink::silent() const {
    return mWaiting.isEmpty() && (!mSink || mSink->state() != QAudio::ActiveState);
}

void SpeakerSink::Stop() {
    mFeed.stop();
    mWaiting.clear();
    mHandedOver = 0;
    mDevice = nullptr;
    mSink.reset();
}

QString PlayOnSpeaker(const QString &text, const Voice &voice) {
    SpeakerSink sink;
    ReadAloud reading(sink);
    QEventLoop loop;
    QString problem;
    QObject::connect(&reading, &ReadAloud::ended, &loop, [&loop, &problem](const QString &why) {
        problem = why;
        loop.quit();
    });
    reading.Start(text, voice);
    loop.exec();
    return problem;
}

}  // namespace quorvane
