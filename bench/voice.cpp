// Reading aloud: the time from asking for a reading to its first audio, for a 20-character
// sentence and a 5,000-character text, in each language (goal: under 300 ms for both; a long
// text is read a sentence at a time). What a first reading would load, Mandarin's readings
// dictionary, the window loads when the pointer comes to a speaker: reported apart.
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "voice/Speech.h"

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 5;

struct Case {
    const char *name;
    quorvane::TextLanguage language;
    QString sentence;  // 20 characters
};

QString LongText(const QString &sentence) {
    return sentence.repeated(5'000 / sentence.size());
}

// Milliseconds to the first sentence's audio, or a negative number with `problem` set.
double FirstAudioMs(const QString &text, quorvane::TextLanguage language, QString &problem) {
    const Clock::time_point start = Clock::now();
    const quorvane::VoiceOrProblem voice = quorvane::VoiceFor(language);
    if (!voice.voice) {
        problem = voice.problem;
        return -1;
    }
    Clock::time_point first{};
    const std::atomic_bool stop = false;
    problem = quorvane::Speak(
        text, *voice.voice,
        [&first](quorvane::SpokenSentence &&) {
            first = Clock::now();
            return false;
        },
        stop);
    return problem.isEmpty() ? std::chrono::duration<double, std::milli>(first - start).count()
                             : -1;
}

void Report(const char *what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-34s min %6.1f ms  median %6.1f ms  max %6.1f ms\n", what, ms.front(),
                ms[ms.size() / 2], ms.back());
}

}  // namespace

int main(int argc, char **argv) {
    const QCoreApplication app(argc, argv);
    const Case cases[] = {{"Japanese", quorvane::TextLanguage::Japanese,
                           u"東京の銀行で働いている友達に会いました。"_s},
                          {"Mandarin", quorvane::TextLanguage::Chinese,
                           u"我在银行工作了很多年，现在孩子都长大了。"_s}};
    for (const Case &c : cases) {
        const Clock::time_point start = Clock::now();
        quorvane::PrepareToRead(c.language);
        std::printf("%s, preparing: %.1f ms\n", c.name,
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        QString problem;
        if (FirstAudioMs(c.sentence, c.language, problem) < 0) {
            std::printf("%s: %s\n", c.name, qPrintable(problem));
            continue;
        }
        for (const QString &text : {c.sentence, LongText(c.sentence)}) {
            std::vector<double> ms;
            for (int run = 0; run < kRuns; ++run) {
                ms.push_back(FirstAudioMs(text, c.language, problem));
            }
            const QByteArray what = QStringLiteral("%1, %2 characters")
                                        .arg(QString::fromLatin1(c.name))
                                        .arg(text.size())
                                        .toUtf8();
            Report(what.constData(), ms);
        }
    }
    return 0;
}
