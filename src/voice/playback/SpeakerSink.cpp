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
    mDevice = mSink->start();
    connect(mSink.get(), &QAudioSink::stateChanged, this, &SpeakerSink::FailIfBroken);
}

// An underrun is only the wait for the next sentence; the other errors end the reading.
void SpeakerSink::FailIfBroken() {
    const QAudio::Error error = mSink ? mSink->error() : QAudio::NoError;
    if (!mSink || (mDevice && (error == QAudio::NoError || error == QAudio::UnderrunError))) {
        return;
    }
    Stop();
    emit failed(DeviceFailedMessage());
}

void SpeakerSink::Play(const PcmAudio &audio) {
    OpenFor(audio);
    mWaiting.append(audio.samples);
    mFeed.start();
    Feed();
}

// What the device has room for; once all is handed over and its buffer has run dry, the sink is
// silent.
void SpeakerSink::Feed() {
    FailIfBroken();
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
    if (mFeed.isActive() && silent()) {
        mFeed.stop();
        emit drained();
    }
}

bool SpeakerSink::silent() const {
    return mWaiting.isEmpty() && (!mSink || mSink->bytesFree() >= mSink->bufferSize());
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
