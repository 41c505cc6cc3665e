/*
 * Runs a voice's engine as a child process for each sentence. The words go in as one line on
 * standard input, and the WAV on standard output becomes PCM through PcmOfWave. PcmOfWave walks
 * the RIFF chunks, reading the format from "fmt " and the samples from "data".
 */
#include "voice/Voice.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

namespace quorvane {

namespace {

// How often a synthesis looks whether it should stop.
constexpr int StopCheckMs = 30;

}  // namespace

SynthesisResult Synthesize(const Voice &voice, const QString &words, const std::atomic_bool &stop) {
    QProcess engine;
    engine.setProcessChannelMode(QProcess::SeparateChannels);
    // Only the WAV reaches the standard output that is read.
    engine.setStandardErrorFile(QProcess::nullDevice());
    engine.start(voice.program, voice.arguments);
    if (!engine.waitForStarted(voice.sentenceBoundMs)) {
        return {{}, QStringLiteral("%1 无法启动：%2").arg(voice.program, engine.errorString())};
    }
    // Open JTalk reads one line.
    QString line = words;
    // The closing newline and the closed write channel end the engine's input.
    line.replace(u'\n', u' ');
    engine.write((line + u'\n').toUtf8());
    engine.closeWriteChannel();
    const QDeadlineTimer deadline(voice.sentenceBoundMs);
    // The state check ends the loop once the engine has exited, since waitForFinished then returns
    // false as well.
    while (!engine.waitForFinished(StopCheckMs) && engine.state() != QProcess::NotRunning) {
        // A stop gives no problem; a timeout of 20000 ms reads as 20 seconds in the message.
        if (stop || deadline.hasExpired()) {
            engine.kill();
            engine.waitForFinished();
            return {{},
                    stop ? QString()
                         : QStringLiteral("%1 在 %2 秒内没有生成语音，已停止。")
                               .arg(QFileInfo(voice.program).fileName())
                               .arg(voice.sentenceBoundMs / 1000.0)};
        }
    }
    const std::optional<PcmAudio> audio = PcmOfWave(engine.readAllStandardOutput());
    // A crash, a non-zero exit code or an unusable WAV all give the same message.
    if (engine.exitStatus() != QProcess::NormalExit || engine.exitCode() != 0 || !audio) {
        return {
            {},
            QStringLiteral("%1 意外退出，没有生成语音。").arg(QFileInfo(voice.program).fileName())};
    }
    return {*audio, {}};
}

std::optional<PcmAudio> PcmOfWave(const QByteArray &wave) {
    // Bytes 0–3 must be "RIFF" and bytes 8–11 "WAVE"; the chunks start at byte 12.
    if (!wave.startsWith("RIFF") || wave.mid(8, 4) != "WAVE") {
        return std::nullopt;
    }
    std::optional<PcmAudio> audio;
    qsizetype at = 12;
    while (at + 8 <= wave.size()) {
        const QByteArray id = wave.mid(at, 4);
        // A chunk's header is a 4-byte id followed by its body's 4-byte little-endian size.
        const quint32 size = qFromLittleEndian<quint32>(wave.constData() + at + 4);
        const qsizetype body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= wave.size()) {
            const char *format = wave.constData() + body;
            // Format tag 1 is PCM, and bits per sample is at offset 14; the channels are at offset
            // 2 and the rate at offset 4.
            if (qFromLittleEndian<quint16>(format) != 1 ||
                qFromLittleEndian<quint16>(format + 14) != 16) {
                return std::nullopt;
            }
            audio = PcmAudio{int(qFromLittleEndian<quint32>(format + 4)),
                             qFromLittleEndian<quint16>(format + 2),
                             {}};
            if (audio->sampleRate <= 0 || audio->channels <= 0) {
                return std::nullopt;
            }
        } else if (id == "data" && audio) {
            // A streamed file gives no length: its samples run to the end.
            const qsizetype length = std::min<qsizetype>(size, wave.size() - body);
            // Trims the samples to whole frames: 1003 bytes of mono become 1002.
            audio->samples = wave.sliced(body, length - length % (2 * audio->channels));
            return audio;
        }
        // Chunks are padded to an even size: a body of 3 bytes puts the next chunk 4 bytes on.
        at = body + size + size % 2;
    }
    // Reached without a "data" chunk that follows "fmt ".
    return std::nullopt;
}

}  // namespace quorvane
