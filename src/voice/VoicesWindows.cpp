#include "voice/Voice.h"

namespace quorvane {

// No engine is built for Windows yet: reading aloud says so.
VoiceOrProblem VoiceFor(TextLanguage, const QProcessEnvironment &) {
    return {std::nullopt, QStringLiteral("Windows 版的 Quorvane 还不能朗读。")};
}

}  // namespace quorvane
