/*
 * Speaks a text sentence by sentence. Sentences cuts the text, and WordsOf gives what the voice
 * reads: the speakable characters, or for a pinyin voice the pinyin of Annotate's readings.
 * Synthesize makes each sentence's audio, which then goes to `take`. The file also holds the
 * reading messages and a warm-up that loads the readings dictionary.
 */
#include "voice/Speech.h"

#include "readings/Annotator.h"

namespace quorvane {

namespace {

// Either the words to read or why they cannot be had.
struct Words {
    QString words;
    QString problem;
};

// What `voice` reads for `sentence`.
Words WordsOf(QStringView sentence, const Voice &voice) {
    if (!voice.readsPinyin) {
        return {SpeakableText(sentence), {}};
    }
    // An annotation problem ends the whole Speak, not just this sentence.
    const Annotation annotation = Annotate(sentence.toString(), TextLanguage::Chinese);
    if (!annotation.problem.isEmpty()) {
        return {{}, annotation.problem};
    }
    return {SpeakableText(PinyinOf(annotation.segments)), {}};
}

}  // namespace

void PrepareToRead(TextLanguage language) {
    const VoiceOrProblem voice = VoiceFor(language);
    if (voice.voice && voice.voice->readsPinyin) {
        // Annotating one character loads the dictionary ahead; the result is discarded.
        Annotate(QStringLiteral("中"), TextLanguage::Chinese);
    }
}

QString NoSoundDeviceMessage() {
    return QStringLiteral("找不到声音设备，无法播放朗读。");
}

QString DeviceFailedMessage() {
    return QStringLiteral("声音设备停止了播放，朗读已结束。");
}

QString NothingToReadMessage() {
    return QStringLiteral("没有可以朗读的文字。");
}

QString PinyinOf(const ReadingSegments &segments) {
    QStringList pieces;
    for (const ReadingSegment &segment : segments) {
        // For example, "中" read "zhōng" followed by "Qt" with no reading gives "zhōng Qt".
        pieces.append(segment.reading.isEmpty() ? segment.text : segment.reading);
    }
    return pieces.join(u' ');
}

QString Speak(QStringView text, const Voice &voice, const TakeSentence &take,
              const std::atomic_bool &stop) {
    Sentences sentences(text);
    SentenceSpan span;
    while (!stop && sentences.Next(span)) {
        const Words words = WordsOf(text.sliced(span.start, span.length), voice);
        if (!words.problem.isEmpty()) {
            return words.problem;
        }
        // Pinyin of a sentence can have nothing speakable left; it is skipped.
        if (words.words.isEmpty()) {
            continue;
        }
        SynthesisResult synthesis = Synthesize(voice, words.words, stop);
        // A stop returns the synthesis problem, which is empty then, so a stopped reading reports
        // nothing.
        if (!synthesis.problem.isEmpty() || stop) {
            return synthesis.problem;
        }
        // When `take` declines, Speak ends with no problem.
        if (!take({span, std::move(synthesis.audio)})) {
            break;
        }
    }
    return {};
}

}  // namespace quorvane
