/*
 * Decides whether the tools and data files for reading a language aloud are installed on a
 * Debian-like system, and if they are, builds the voice's command line. VoiceFor walks the
 * language's needs. A need with a command is looked up on PATH; one without is checked as a file
 * under the data root. Every missing package goes into one Chinese message, marked as contrib when
 * any of them is. The command found last becomes the voice's program.
 */
#include "voice/Voice.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace quorvane {

namespace {

// What a voice needs: a file of a package, or a command on PATH.
struct Need {
    QString package;
    QString command{};     // on PATH
    QString dataPath{};    // under the data root
    bool contrib = false;  // in Debian's contrib component
};

QString DataRoot(const QProcessEnvironment &environment) {
    const QString root = environment.value(QStringLiteral("QUORVANE_VOICE_DATA_ROOT"));
    // The trailing slash lets the relative data paths join directly: a root of "/tmp/x" gives
    // "/tmp/x/var/lib/mecab/…", and no variable gives "/var/lib/mecab/…".
    return root.isEmpty() ? QStringLiteral("/") : root + u'/';
}

const QString JapaneseDictionary = QStringLiteral("var/lib/mecab/dic/open-jtalk/naist-jdic");
const QString JapaneseVoice =
    QStringLiteral("usr/share/hts-voice/nitech-jp-atr503-m001/nitech_jp_atr503_m001.htsvoice");

QList<Need> NeedsOf(TextLanguage language) {
    if (language == TextLanguage::Japanese) {
        // For Japanese only the first need names a command, so open_jtalk becomes the program; the
        // dictionary and the voice are checked as files.
        return {{QStringLiteral("open-jtalk"), QStringLiteral("open_jtalk")},
                {QStringLiteral("open-jtalk-mecab-naist-jdic"),
                 {},
                 JapaneseDictionary + QStringLiteral("/sys.dic")},
                {QStringLiteral("hts-voice-nitech-jp-atr503-m001"), {}, JapaneseVoice, true}};
    }
    return {{QStringLiteral("espeak-ng"), QStringLiteral("espeak-ng")}};
}

QString ProblemOf(TextLanguage language, const QStringList &missing, bool contrib) {
    // The third argument is empty unless a missing package lies in contrib.
    return QStringLiteral("朗读%1需要安装软件包 %2%3。")
        .arg(language == TextLanguage::Japanese ? QStringLiteral("日语") : QStringLiteral("汉语"),
             missing.join(u' '),
             contrib ? QStringLiteral("（在 Debian 的 contrib 部分）") : QString());
}

Voice VoiceOf(TextLanguage language, const QString &program, const QString &dataRoot) {
    if (language == TextLanguage::Japanese) {
        // Points open_jtalk at the dictionary directory and the voice file under the same data
        // root whose files were just checked.
        return {language,
                program,
                {QStringLiteral("-x"), dataRoot + JapaneseDictionary, QStringLiteral("-m"),
                 dataRoot + JapaneseVoice, QStringLiteral("-ow"), QStringLiteral("/dev/stdout")}};
    }
    return {language,
            program,
            {QStringLiteral("-v"), QStringLiteral("cmn-latn-pinyin"), QStringLiteral("--stdin"),
             QStringLiteral("--stdout")},
            true};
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
        // A need is either a command or a file: with no command, only the file's existence counts.
        if (need.command.isEmpty() ? !QFileInfo::exists(dataRoot + need.dataPath)
                                   : command.isEmpty()) {
            missing.append(need.package);
            contrib = contrib || need.contrib;
        }
        // Keeps the last command found, since a file need leaves `command` empty.
        program = command.isEmpty() ? program : command;
    }
    if (!missing.isEmpty()) {
        return {std::nullopt, ProblemOf(language, missing, contrib)};
    }
    return {VoiceOf(language, program, dataRoot), {}};
}

QString VoicesInBrief() {
    return QStringLiteral("Open JTalk reads Japanese, espeak-ng Chinese.");
}

}  // namespace quorvane
