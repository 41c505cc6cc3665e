/*
 * Connects reading aloud to the speaker module, loaded at run time. Device loads the library once,
 * looks up its open function and turns the device's events into this sink's signals. Until
 * something loads it, the sink reports nothing waiting and silence. Play and Unavailable trigger
 * the load. PlayOnSpeaker runs a ReadAloud over a fresh sink in a local event loop until it ends.
 */
#include "voice/playback/SpeakerSink.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>

#include "common/LibraryFunctions.h"
#include "voice/ReadAloud.h"
#include "voice/playback/SoundDevice.h"

namespace quorvane {

QString SpeakerModuleBesideProgram() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + u'/' +
                           QStringLiteral(QUORVANE_SPEAKER_MODULE_FROM_PROGRAM));
}

namespace {

QString ModuleMissingMessage(const QString &module) {
    return QStringLiteral("找不到朗读的播放组件 %1，请重新安装 Quorvane。")
        .arg(QDir::toNativeSeparators(module));
}

}  // namespace

SpeakerSink::SpeakerSink(QString module, QObject *parent)
    : SoundSink(parent), mModule(std::move(module)) {}

SpeakerSink::~SpeakerSink() = default;

SoundDevice *SpeakerSink::Device() {
    // The load is tried only once: after a failure, later calls return null without trying again.
    if (!std::exchange(mLoadTried, true)) {
        LibraryFunctions module(mModule);
        OpenSoundDeviceFunction open = nullptr;
        module.LookUp(open, kOpenSoundDeviceName);
        if (open) {
            // The callbacks capture `this`. mDevice owns the device, so the device goes when the
            // sink does.
            mDevice.reset(open({[this] { emit sentenceHandedOver(); }, [this] { emit drained(); },
                                [this] { emit failed(DeviceFailedMessage()); }}));
        }
    }
    return mDevice.get();
}

QString SpeakerSink::Unavailable() {
    const SoundDevice *device = Device();
    if (!device) {
        return ModuleMissingMessage(mModule);
    }
    // An empty string means the sink can play.
    return device->present() ? QString() : NoSoundDeviceMessage();
}

void SpeakerSink::Play(const PcmAudio &audio) {
    if (SoundDevice *device = Device()) {
        device->Play(audio);
    } else {
        // Without the module, each sentence played reports the failure again.
        emit failed(ModuleMissingMessage(mModule));
    }
}

int SpeakerSink::waitingSentences() const {
    return mDevice ? mDevice->waitingSentences() : 0;
}

bool SpeakerSink::silent() const {
    return !mDevice || mDevice->silent();
}

void SpeakerSink::Stop() {
    if (mDevice) {
        mDevice->Stop();
    }
}

QString PlayOnSpeaker(const QString &text, const Voice &voice) {
    SpeakerSink sink;
    ReadAloud reading(sink);
    QEventLoop loop;
    QString problem;
    // Capturing the locals by reference holds because exec below blocks until this handler quits
    // the loop.
    QObject::connect(&reading, &ReadAloud::ended, &loop, [&loop, &problem](const QString &why) {
        problem = why;
        loop.quit();
    });
    reading.Start(text, voice);
    loop.exec();
    return problem;
}

}  // namespace quorvane
