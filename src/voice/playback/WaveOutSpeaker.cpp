// The speaker module on Windows: the default sound device through winmm's wave output, each
// sentence queued on it whole as it comes, so that the next follows without a gap.
#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>
#include <list>

#include "voice/playback/SoundDevice.h"

namespace quorvane {

namespace {

// How often the device is asked which sentences it has played: well within a sentence.
constexpr int PollIntervalMs = 10;
// How long past the end of what was queued a device may still be playing it before it counts as
// stopped (one that went away may never say it has played).
constexpr qint64 OverrunGraceMs = 5'000;

class WaveOutSpeaker : public QObject, public SoundDevice {
public:
    explicit WaveOutSpeaker(SoundDeviceEvents events) : mEvents(std::move(events)) {
        mPoll.setInterval(PollIntervalMs);
        connect(&mPoll, &QTimer::timeout, this, &WaveOutSpeaker::TakePlayed);
    }
    ~WaveOutSpeaker() override { Close(); }

    bool present() const override { return waveOutGetNumDevs() > 0; }

    // A sentence counts as waiting until it has been heard: the device holds it whole, and one
    // more queued behind it is enough to play on without a gap.
    void Play(const PcmAudio &audio) override {
        if (!OpenFor(audio)) {
            Fail();
            return;
        }
        Sentence &sentence = mQueued.emplace_back(audio.samples);
        sentence.header.lpData = sentence.samples.data();
        sentence.header.dwBufferLength = DWORD(sentence.samples.size());
        if (waveOutPrepareHeader(mDevice, &sentence.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            mQueued.pop_back();
            Fail();
            return;
        }
        if (waveOutWrite(mDevice, &sentence.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            Fail();
            return;
        }
        const qint64 lengthMs =
            audio.samples.size() * 1000 / (2 * audio.channels * audio.sampleRate);
        mHeardBy = QDeadlineTimer(std::max<qint64>(mHeardBy.remainingTime(), 0) + lengthMs);
        mPoll.start();
    }

    int waitingSentences() const override { return int(mQueued.size()); }

    bool silent() const override { return mQueued.empty(); }

    void Stop() override { Close(); }

private:
    struct Sentence {
        explicit Sentence(QByteArray audio) : samples(std::move(audio)) {}
        QByteArray samples;
        WAVEHDR header{};
    };

    bool OpenFor(const PcmAudio &audio) {
        const WORD blockAlign = WORD(audio.channels * 2);
        const WAVEFORMATEX format{WAVE_FORMAT_PCM,
                                  WORD(audio.channels),
                                  DWORD(audio.sampleRate),
                                  DWORD(audio.sampleRate) * blockAlign,
                                  blockAlign,
                                  16,
                                  0};
        if (mDevice && format.nSamplesPerSec == mFormat.nSamplesPerSec &&
            format.nChannels == mFormat.nChannels) {
            return true;
        }
        Close();
        HWAVEOUT device = nullptr;
        if (waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
            return false;
        }
        mDevice = device;
        mFormat = format;
        return true;
    }

    // Lets go of the sentences heard; once none is left, the device is silent.
    void TakePlayed() {
        while (!mQueued.empty() && (mQueued.front().header.dwFlags & WHDR_DONE)) {
            waveOutUnprepareHeader(mDevice, &mQueued.front().header, sizeof(WAVEHDR));
            mQueued.pop_front();
            mEvents.sentenceHandedOver();
        }
        if (mQueued.empty()) {
            mPoll.stop();
            mEvents.drained();
        } else if (mHeardBy.deadline() + OverrunGraceMs < QDeadlineTimer::current().deadline()) {
            Fail();
        }
    }

    // Silences the device, drops what waits and closes it.
    void Close() {
        mPoll.stop();
        mHeardBy = {};
        if (!mDevice) {
            return;
        }
        waveOutReset(mDevice);
        for (Sentence &sentence : mQueued) {
            waveOutUnprepareHeader(mDevice, &sentence.header, sizeof(WAVEHDR));
        }
        mQueued.clear();
        waveOutClose(mDevice);
        mDevice = nullptr;
    }

    void Fail() {
        Close();
        mEvents.failed();
    }

    SoundDeviceEvents mEvents;
    HWAVEOUT mDevice = nullptr;
    WAVEFORMATEX mFormat{};
    // In the device's order; a list, so that each header stays where the device holds it.
    std::list<Sentence> mQueued;
    QDeadlineTimer mHeardBy;  // when all that was queued should have been heard
    QTimer mPoll;
};

}  // namespace

}  // namespace quorvane

extern "C" Q_DECL_EXPORT quorvane::SoundDevice *QuorvaneOpenSoundDevice(
    quorvane::SoundDeviceEvents events) {
    return new quorvane::WaveOutSpeaker(std::move(events));
}

static_assert(
    std::is_same_v<decltype(&QuorvaneOpenSoundDevice), quorvane::OpenSoundDeviceFunction>);
