#pragma once

#include <QByteArray>

namespace quorvane {

// Audio as 16-bit little-endian PCM samples, channels interleaved.
struct PcmAudio {
    int sampleRate = 0;
    int channels = 1;
    QByteArray samples;
};

}  // namespace quorvane
