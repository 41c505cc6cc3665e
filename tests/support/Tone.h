#pragma once

#include <cmath>

#include "voice/PcmAudio.h"

// `seconds` of a steady tone, 16-bit mono at `sampleRate`: audio that no silence detection drops.
inline quorvane::PcmAudio Tone(int sampleRate, double seconds) {
    quorvane::PcmAudio tone{sampleRate, 1, {}};
    for (int i = 0; i < int(seconds * sampleRate); ++i) {
        const qint16 sample = qint16(8000 * std::sin(i * 0.1));
        tone.samples.append(reinterpret_cast<const char *>(&sample), 2);
    }
    return tone;
}
