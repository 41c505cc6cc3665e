/*
 * Writes a 44-byte 16-bit PCM WAV header, little-endian, before the first audio with a data length
 * of zero. Finish then seeks back and rewrites it with the byte count gathered by Write.
 */
#include "voice/WaveFile.h"

#include <QtEndian>

namespace quorvane {

namespace {

constexpr int HeaderLength = 44;

template <typename Number>
void Append(QByteArray &bytes, Number number) {
    char little[sizeof(Number)];
    qToLittleEndian(number, little);
    bytes.append(little, sizeof(Number));
}

}  // namespace

bool WaveWriter::WriteHeader(const PcmAudio &format, quint32 dataLength) {
    // Two bytes per sample per channel: stereo gives a block of 4.
    const quint16 blockAlign = quint16(format.channels * 2);
    QByteArray header("RIFF");
    // The RIFF size counts everything after its own 8 bytes: 1000 bytes of data give 36 + 1000 =
    // 1036.
    Append<quint32>(header, HeaderLength - 8 + dataLength);
    header.append("WAVEfmt ");
    Append<quint32>(header, 16);
    Append<quint16>(header, 1);
    Append<quint16>(header, quint16(format.channels));
    Append<quint32>(header, quint32(format.sampleRate));
    Append<quint32>(header, quint32(format.sampleRate) * blockAlign);
    Append<quint16>(header, blockAlign);
    Append<quint16>(header, 16);
    header.append("data");
    Append<quint32>(header, dataLength);
    return mFile.write(header) == header.size();
}

bool WaveWriter::Write(const PcmAudio &audio) {
    if (!mFormat) {
        // The format comes from the first audio only; later audio is not checked against it.
        mFormat = PcmAudio{audio.sampleRate, audio.channels, {}};
        if (!WriteHeader(*mFormat, 0)) {
            return false;
        }
    }
    // `samples` holds bytes, so the data length counts bytes, not samples.
    mDataLength += quint32(audio.samples.size());
    return mFile.write(audio.samples) == audio.samples.size();
}

bool WaveWriter::Finish() {
    // With no audio written, the header describes 22050 Hz mono with no data.
    const PcmAudio format = mFormat.value_or(PcmAudio{22050, 1, {}});
    return mFile.seek(0) && WriteHeader(format, mDataLength);
}

}  // namespace quorvane
