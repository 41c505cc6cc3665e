#pragma once

#include <QIODevice>

#include "voice/Voice.h"

namespace quorvane {

// Writes audio to a WAV file as it comes: the header first, with its lengths set once the last
// audio is in. The audio given must share one format.
class WaveWriter {
public:
    explicit WaveWriter(QIODevice &file) : mFile(file) {}
    bool Write(const PcmAudio &audio);
    // Sets the header's lengths (a file with no audio gets an empty one); needs a file that seeks.
    bool Finish();

private:
    bool WriteHeader(const PcmAudio &format, quint32 dataLength);

    QIODevice &mFile;
    std::optional<PcmAudio> mFormat;
    quint32 mDataLength = 0;
};

}  // namespace quorvane
