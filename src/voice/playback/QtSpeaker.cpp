// The speaker module: the system's default sound device through Qt Multimedia, sentences handed
// to it as it takes them.
#include <stdlib.h>

#include <QAudioSink>
#include <QMediaDevices>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "voice/playback/SoundDevice.h"

namespace quorvane {

namespace {

// How often the device is given what it has room for: well within its own buffer's length.
constexpr int FeedIntervalMs = 10;

// Qt Multimedia 6.4 ends its PulseAudio connection among the process's exit handlers, without
// the lock of the thread that serves the connection, which may still be reading from it: a
// process that has played sound crashed as it ended, now and then (4 runs in 50 of the speaker's
// test). This handler, registered once the first sink has started and with it Qt Multimedia's
// PulseAudio connection, runs before Qt's: the program's objects are gone by then, and the
// process ends with its status, its output flushed.
void EndBeforeSoundTeardown(int status, void *) {
    std::fflush(nullptr);
    std::_Exit(status);
}

void EndBeforeSoundTeardownOnce() {
    static const bool registered = on_exit(EndBeforeSoundTeardown, nullptr) == 0;
    Q_UNUSED(registered);
}

class QtSpeaker : public QObject, public SoundDevice {
public:
    explicit QtSpeaker(SoundDeviceEvents events) : mEvents(std::move(events)) {
        mFeed.setInterval(FeedIntervalMs);
        connect(&mFeed, &QTimer::timeout, this, &QtSpeaker::Feed);
    }

    bool present() const override { return !QMediaDevices::defaultAudioOutput().isNull(); }

    void Play(const PcmAudio &audio) override {
        OpenFor(audio);
        mWaiting.append(audio.samples);
        mFeed.start();
        Feed();
    }

    int waitingSentences() const override { return int(mWaiting.size()); }

    bool silent() const override {
        return mWaiting.isEmpty() && (!mSink || mSink->bytesFree() >= mSink->bufferSize());
    }

    void Stop() override {
        mFeed.stop();
        mWaiting.clear();
        mHandedOver = 0;
        mDevice = nullptr;
        mSink.reset();
    }

private:
    void OpenFor(const PcmAudio &audio) {
        QAudioFormat format;
        format.setSampleRate(audio.sampleRate);
        format.setChannelCount(audio.channels);
        format.setSampleFormat(QAudioFormat::Int16);
        if (mSink && mSink->format() == format) {
            return;
        }
        mSink = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), format);
        mDevice = mSink->start();
        EndBeforeSoundTeardownOnce();
        connect(mSink.get(), &QAudioSink::stateChanged, this, &QtSpeaker::FailIfBroken);
    }

    // An underrun is only the wait for the next sentence; the other errors end the reading.
    void FailIfBroken() {
        const QAudio::Error error = mSink ? mSink->error() : QAudio::NoError;
        if (!mSink || (mDevice && (error == QAudio::NoError || error == QAudio::UnderrunError))) {
            return;
        }
        Stop();
        mEvents.failed();
    }

    // What the device has room for; once all is handed over and its buffer has run dry, the
    // device is silent.
    void Feed() {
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
                mEvents.sentenceHandedOver();
            }
        }
        if (mFeed.isActive() && silent()) {
            mFeed.stop();
            mEvents.drained();
        }
    }

    SoundDeviceEvents mEvents;
    std::unique_ptr<QAudioSink> mSink;
    QIODevice *mDevice = nullptr;
    QList<QByteArray> mWaiting;
    qsizetype mHandedOver = 0;  // of the first sentence waiting
    QTimer mFeed;
};

}  // namespace

}  // namespace quorvane

extern "C" Q_DECL_EXPORT quorvane::SoundDevice *QuorvaneOpenSoundDevice(
    quorvane::SoundDeviceEvents events) {
    return new quorvane::QtSpeaker(std::move(events));
}

static_assert(
    std::is_same_v<decltype(&QuorvaneOpenSoundDevice), quorvane::OpenSoundDeviceFunction>);
