/*
 * On Windows, looks for a SAPI voice installed for the language. If there is one, the voice runs
 * quorvane-sapi.exe from the program's directory with the language's engine argument; otherwise a
 * Chinese message points to Windows' speech settings.
 */
#include <QCoreApplication>
#include <QDir>

#include "voice/Voice.h"
#include "voice/sapi/SapiVoices.h"

namespace quorvane {

namespace {

QString ProblemOf(TextLanguage language) {
    return QStringLiteral("Windows 中没有%1语音：请在“设置 > 时间和语言 > 语音”中添加%1语音。")
        .arg(language == TextLanguage::Japanese ? QStringLiteral("日语")
                                                : QStringLiteral("中文（简体）"));
}

}  // namespace

// Windows' own voice for the language, spoken through quorvane-sapi beside the program; the
// voice reads the characters themselves.
VoiceOrProblem VoiceFor(TextLanguage language, const QProcessEnvironment &) {
    // The apartment lives until the return, so COM stays set up while InstalledVoice enumerates;
    // when COM cannot be had, the result is the same problem as having no voice.
    const sapi::ComApartment apartment;
    if (!apartment.ready() || !sapi::InstalledVoice(language)) {
        return {std::nullopt, ProblemOf(language)};
    }
    return {Voice{language,
                  QDir(QCoreApplication::applicationDirPath())
                      .filePath(QStringLiteral("quorvane-sapi.exe")),
                  {sapi::EngineArgument(language)}},
            {}};
}

QString VoicesInBrief() {
    return QStringLiteral(
        "Windows' own Japanese and Chinese voices read it, those that Settings > Time & language "
        "> Speech adds.");
}

}  // namespace quorvane
