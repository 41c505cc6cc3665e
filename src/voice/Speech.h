#pragma once

#include <QStringView>
#include <functional>

#include "readings/ReadingSegment.h"
#include "voice/SpeechText.h"
#include "voice/Voice.h"

namespace quorvane {

struct SpokenSentence {
    SentenceSpan span;  // in the text spoken
    PcmAudio audio;
};

// Takes one sentence's audio; false to stop speaking.
using TakeSentence = std::function<bool(SpokenSentence &&)>;

// Speaks `text` with `voice` sentence by sentence: each sentence's audio goes to `take` as soon
// as it is made, so that a long text starts at once and holds no more than a sentence's audio.
// Ends early when `take` says so or `stop` is set.
// Returns why it could not speak on (the readings' dictionary missing, an engine that failed), or
// nothing. Blocks: the window calls it off its own thread.
QString Speak(QStringView text, const Voice &voice, const TakeSentence &take,
              const std::atomic_bool &stop);

// Why a reading stopped when the sound device would play no more.
QString DeviceFailedMessage();

// Loads what a first reading of `language` would otherwise wait for, Mandarin's readings
// dictionary (over half a second) for a voice that reads pinyin, so that the reading starts at
// once. Blocks while it loads:
// the window calls it off its own thread when the pointer comes to a speaker.
void PrepareToRead(TextLanguage language);

// Why a reading cannot be heard on a machine without a sound device.
QString NoSoundDeviceMessage();

// Why a text of nothing but spaces, marks and emoji is not read.
QString NothingToReadMessage();

// What Mandarin's voice reads for a sentence: the tone-marked pinyin of its readings, and the
// pieces with no reading (Latin words, digits, punctuation) as written.
QString PinyinOf(const ReadingSegments &segments);

}  // namespace quorvane
