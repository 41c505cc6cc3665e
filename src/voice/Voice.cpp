#include "voice/Voice.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

namespace quorvane {

namespace {

// How often a synthesis looks whether it should stop.
constexpr int StopCheckMs = 30;

// What a voice needs: a file of a package, or a command on PATH.
struct Need {
    QString package;
    QString command{};     // on PATH
    QString dataPath{};    // under the data root
    bool contrib = false;  // in Debian's contrib component
};

QString DataRoot(const QProcessEnvironment &environment) {
    const QString root = environment.value(QStringLiteral("QUORVANE_VOICE_DATA_ROOT"));
    return root.isEmpty() ? QStringLiteral("/") : root + u'/';
}

const QString JapaneseDictionary = QStringLiteral("var/lib/mecab/dic/open-jtalk/naist-jdic");
const QString JapaneseVoice =
    QStringLiteral("usr/share/hts-voice/nitech-jp-atr503-m001/nitech_jp_atr503_m001.htsvoice");

QList<Need> NeedsOf(TextLanguage language) {
    if (language == TextLanguage::Japanese) {
        return {{QStringLiteral("open-jtalk"), QStringLiteral("open_jtalk")},
                {QStringLiteral("open-jtalk-mecab-naist-jdic"),
                 {},
                 JapaneseDictionary + QStringLiteral("/sys.dic")},
                {QStringLiteral("hts-voice-nitech-jp-atr503-m001"), {}, JapaneseVoice, true}};
    }
    return {{QStringLiteral("espeak-ng"), QStringLiteral("espeak-ng")}};
}

QString ProblemOf(TextLanguage language, const QStringList &missing, bool contrib) {
    return QStringLiteral("朗读%1需要安装软件包 %2%3。")
        .arg(language == TextLanguage::Japanese ? QStringLiteral("日语") : QStringLiteral("汉语"),
             missing.join(u' '),
             contrib ? QStringLiteral("（在 Debian 的 contrib 部分）") : QString());
}

Voice VoiceOf(TextLanguage language, const QString &program, const QString &dataRoot) {
    if (language == TextLanguage::Japanese) {
        return {language,
                program,
                {QStringLiteral("-x"), dataRoot + JapaneseDictionary, QStringLiteral("-m"),
                 dataRoot + JapaneseVoice, QStringLiteral("-ow"), QStringLiteral("/dev/stdout")}};
    }
    return {language,
            program,
            {QStringLiteral("-v"), QStringLiteral("cmn-latn-pinyin"), QStringLiteral("--stdin"),
             QStringLiteral("--stdout")}};
}

}  // namespace

VoiceOrProblem VoiceFor(TextLanguage language, const QProcessEnvironment &environment) {
    const QString dataRoot = DataRoot(environment);
    QStringList missing;
    bool contrib = false;
    QString program;
    for (const Need &need : NeedsOf(language)) {
        const QString command =
            need.command.isEmpty() ? QString() : QStandardPaths::findExecutable(need.command);
        if (need.command.isEmpty() ? !QFileInfo::exists(dataRoot + need.dataPath)
                                   : command.isEmpty()) {
            missing.append(need.package);
            contrib = contrib || need.contrib;
        }
        program = command.isEmpty() ? program : command;
    }
    if (!missing.isEmpty()) {
        return {std::nullopt, ProblemOf(language, missing, contrib)};
    }
    return {VoiceOf(language, program, dataRoot), {}};
}

SynthesisResult Synthesize(const Voice &voice, const QString &words, const std::atomic_bool &stop) {
    QProcess engine;
    engine.setProcessChannelMode(QProcess::SeparateChannels);
    engine.setStandardErrorFile(QProcess::nullDevice());
    engine.start(voice.program, voice.arguments);
    if (!engine.waitForStarted(voice.sentenceBoundMs)) {
        return {{}, QStringLiteral("%1 无法启动：%2").arg(voice.program, engine.errorString())};
    }
    // Open JTalk reads one line.
    QString line = words;
    line.replace(u'\n', u' ');
    engine.write((line + u'\n').toUtf8());
    engine.closeWriteChannel();
    const QDeadlineTimer deadline(voice.sentenceBoundMs);
    while (!engine.waitForFinished(StopCheckMs) && engine.state() != QProcess::NotRunning) {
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
    if (engine.exitStatus() != QProcess::NormalExit || engine.exitCode() != 0 || !audio) {
        return {
            {},
            QStringLiteral("%1 意外退出，没有生成语音。").arg(QFileInfo(voice.program).fileName())};
    }
    return {*audio, {}};
}

std::optional<PcmAudio> PcmOfWave(const QByteArray &wave) {
    if (!wave.startsWith("RIFF") || wave.mid(8, 4) != "WAVE") {
        return std::nullopt;
    }
    std::optional<PcmAudio> audio;
    qsizetype at = 12;
    while (at + 8 <= wave.size()) {
        const QByteArray id = wave.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(wave.constData() + at + 4);
        const qsizetype body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= wave.size()) {
            const char *format = wave.constData() + body;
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
            audio->samples = wave.sliced(body, length - length % (2 * audio->channels));
            return audio;
        }
        at = body + size + size % 2;
    }
    return std::nullopt;
}

}  // namespace quorvane
