// quorvane-sapi: Windows' voices as a speech engine of Quorvane's. It reads one sentence in UTF-8
// on standard input and writes it, spoken by the installed voice of the language that its one
// argument names ("ja" or "zh"), as 16-bit WAV on standard output.
#include <fcntl.h>
#include <io.h>

#include <QBuffer>
#include <QFile>
#include <cstdio>
#include <cstdlib>

#include "common/ExitStatus.h"
#include "voice/WaveFile.h"
#include "voice/sapi/SapiVoices.h"

using namespace quorvane;
using namespace quorvane::sapi;

namespace {

// What SAPI is asked for: enough for speech, and what Open JTalk and espeak-ng give too.
constexpr WAVEFORMATEX SpokenFormat{WAVE_FORMAT_PCM, 1, 22050, 22050 * 2, 2, 16, 0};
// SAPI's SPDFID_WaveFormatEx, the stream format that a WAVEFORMATEX describes; MinGW's headers
// declare it, but its libsapi has no definition.
constexpr GUID WaveFormatExStream{
    0xc31adbae, 0x527f, 0x4ff5, {0xa2, 0x30, 0xf6, 0x2b, 0xb6, 0x1f, 0xf7, 0x0c}};

int Fail(const char *what, HRESULT result = S_OK) {
    std::fprintf(stderr, "quorvane-sapi: %s", what);
    if (FAILED(result)) {
        std::fprintf(stderr, " (0x%08lx)", static_cast<unsigned long>(result));
    }
    std::fputc('\n', stderr);
    return ExitStatus::Unavailable;
}

// The bytes written to `stream` so far.
std::optional<QByteArray> Written(IStream &stream) {
    ULARGE_INTEGER length{};
    if (FAILED(stream.Seek({}, STREAM_SEEK_CUR, &length)) ||
        FAILED(stream.Seek({}, STREAM_SEEK_SET, nullptr))) {
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(length.QuadPart), Qt::Uninitialized);
    ULONG read = 0;
    if (FAILED(stream.Read(bytes.data(), ULONG(bytes.size()), &read)) ||
        read != ULONG(bytes.size())) {
        return std::nullopt;
    }
    return bytes;
}

bool WriteWave(const QByteArray &samples) {
    QBuffer wave;
    wave.open(QIODevice::WriteOnly);
    WaveWriter writer(wave);
    const PcmAudio audio{int(SpokenFormat.nSamplesPerSec), SpokenFormat.nChannels, samples};
    if (!writer.Write(audio) || !writer.Finish()) {
        return false;
    }
    const QByteArray &bytes = wave.data();
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) ==
               size_t(bytes.size()) &&
           std::fflush(stdout) == 0;
}

}  // namespace

int main(int argc, char **argv) {
    const std::optional<TextLanguage> language =
        argc == 2 ? LanguageOfEngineArgument(QString::fromLocal8Bit(argv[1])) : std::nullopt;
    if (!language) {
        std::fputs("usage: quorvane-sapi ja|zh <sentence >wave\n", stderr);
        return ExitStatus::Usage;
    }
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    QFile input;
    input.open(stdin, QIODevice::ReadOnly);
    const QString sentence = QString::fromUtf8(input.readAll()).trimmed();

    const ComApartment apartment;
    if (!apartment.ready()) {
        return Fail("COM is not available");
    }
    const ComPtr<ISpObjectToken> installed = InstalledVoice(*language);
    if (!installed) {
        return Fail("Windows has no voice for the language");
    }
    ComPtr<ISpVoice> voice;
    ComPtr<ISpStream> output;
    ComPtr<IStream> memory;
    HRESULT result =
        CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_PPV_ARGS(voice.GetAddressOf()));
    if (SUCCEEDED(result)) {
        result = voice->SetVoice(installed.Get());
    }
    if (SUCCEEDED(result)) {
        result = CoCreateInstance(CLSID_SpStream, nullptr, CLSCTX_ALL,
                                  IID_PPV_ARGS(output.GetAddressOf()));
    }
    if (SUCCEEDED(result)) {
        result = CreateStreamOnHGlobal(nullptr, TRUE, memory.GetAddressOf());
    }
    if (SUCCEEDED(result)) {
        result = output->SetBaseStream(memory.Get(), WaveFormatExStream, &SpokenFormat);
    }
    // In the stream's format, which the header written says: SAPI converts the voice's own.
    if (SUCCEEDED(result)) {
        result = voice->SetOutput(output.Get(), FALSE);
    }
    if (FAILED(result)) {
        return Fail("the voice could not be prepared", result);
    }
    // As plain text: a sentence with < in it is no markup for the voice.
    result =
        voice->Speak(reinterpret_cast<const wchar_t *>(sentence.utf16()), SPF_IS_NOT_XML, nullptr);
    if (FAILED(result)) {
        return Fail("the voice did not speak", result);
    }
    const std::optional<QByteArray> samples = Written(*memory.Get());
    if (!samples) {
        return Fail("the spoken audio could not be read back");
    }
    return WriteWave(*samples) ? EXIT_SUCCESS : Fail("standard output is closed");
}
