#pragma once

#include <functional>

#include "voice/PcmAudio.h"

namespace quorvane {

// The sound device as the speaker module drives it. The program and the module share only this
// header, so that the module, and Qt Multimedia with it, is loaded at the first reading aloud
// rather than at every start.

// What the device tells of the audio queued on it; each is called on the thread that made it.
struct SoundDeviceEvents {
    std::function<void()> sentenceHandedOver;  // a sentence went to the device whole
    std::function<void()> drained;             // all that was queued has been heard
    std::function<void()> failed;              // the device stopped; what was queued is dropped
};

class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    // Whether the system has a device to play on.
    virtual bool present() const = 0;
    // Queues a sentence's audio after what plays.
    virtual void Play(const PcmAudio &audio) = 0;
    // The sentences queued and not yet all handed to the device.
    virtual int waitingSentences() const = 0;
    // Whether nothing waits and nothing plays.
    virtual bool silent() const = 0;
    // Silences what plays and drops what waits.
    virtual void Stop() = 0;
};

// The module's one function, by this name: a device that tells `events`, owned by the caller.
using OpenSoundDeviceFunction = SoundDevice *(*)(SoundDeviceEvents events);
inline constexpr char kOpenSoundDeviceName[] = "QuorvaneOpenSoundDevice";

}  // namespace quorvane
