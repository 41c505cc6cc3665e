#pragma once

#include <QString>
#include <QStringView>

namespace quorvane {

// Where one sentence of a text lies.
struct SentenceSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};

// A text's sentences, one at a time, so that a long text is spoken as it is cut: a sentence ends
// after its closing mark (。！？!? and a full stop before a space), at a line break, or, when it
// runs long, at a pause or a space near its longest.
class Sentences {
public:
    explicit Sentences(QStringView text) : mText(text) {}
    // The next sentence with anything to speak in it; none at the end of the text.
    bool Next(SentenceSpan &span);

private:
    qsizetype EndOfSentence(qsizetype start) const;

    QStringView mText;
    qsizetype mPosition = 0;
};

// `text` as a voice should read it: emoji, symbols and control characters left out, and any
// punctuation but the pauses (commas, stops, colons, question and exclamation marks) turned into
// spaces, so that no voice spells a mark out. Empty when nothing in it can be spoken.
QString SpeakableText(QStringView text);

}  // namespace quorvane
