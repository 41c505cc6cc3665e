#include "voice/SpeechText.h"

namespace quorvane {

namespace {

// A sentence is made whole before it is heard, and Open JTalk takes about a second for a hundred
// characters: a sentence that runs past a phrase's length is cut at its next pause, and one this
// long at its last pause or space, or else here, so that the first audio of any text comes soon.
constexpr qsizetype PhraseLength = 40;
constexpr qsizetype LongestSentence = 100;

bool ClosesSentence(QChar c) {
    return c == u'。' || c == u'！' || c == u'？' || c == u'!' || c == u'?' || c == u'\n' ||
           c == u'．';
}

bool IsPause(char32_t c) {
    return c <= 0xFFFF && QStringView(u"、，,。．.！!？?；;：:").contains(QChar(c));
}

bool IsVariationSelector(char32_t c) {
    return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

bool IsSpeakable(char32_t c) {
    if (IsVariationSelector(c)) {
        return false;
    }
    switch (QChar::category(c)) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Number_DecimalDigit:
        case QChar::Number_Letter:
        case QChar::Number_Other:
            return true;
        default:
            return false;
    }
}

}  // namespace

qsizetype Sentences::EndOfSentence(qsizetype start) const {
    const qsizetype limit = std::min(mText.size(), start + LongestSentence);
    qsizetype lastBreak = -1;
    for (qsizetype i = start; i < limit; ++i) {
        const QChar c = mText[i];
        const bool stopBeforeSpace = c == u'.' && (i + 1 == mText.size() || mText[i + 1].isSpace());
        if (ClosesSentence(c) || stopBeforeSpace) {
            return i + 1;
        }
        if (IsPause(c.unicode()) && i - start >= PhraseLength) {
            return i + 1;
        }
        if (IsPause(c.unicode()) || c.isSpace()) {
            lastBreak = i + 1;
        }
    }
    if (limit == mText.size() || lastBreak <= start) {
        // Not between the halves of a character outside the basic plane.
        return limit < mText.size() && mText[limit].isLowSurrogate() ? limit + 1 : limit;
    }
    return lastBreak;
}

bool Sentences::Next(SentenceSpan &span) {
    while (mPosition < mText.size()) {
        const qsizetype end = EndOfSentence(mPosition);
        span = {mPosition, end - mPosition};
        mPosition = end;
        if (!SpeakableText(mText.sliced(span.start, span.length)).isEmpty()) {
            return true;
        }
    }
    return false;
}

QString SpeakableText(QStringView text) {
    QString speakable;
    bool anyWord = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        i += pair ? 1 : 0;
        if (IsSpeakable(c)) {
            speakable += QString::fromUcs4(&c, 1);
            anyWord = true;
        } else if (IsPause(c)) {
            speakable += QChar(c);
        } else if (!speakable.endsWith(u' ') && QChar::category(c) != QChar::Other_Format &&
                   QChar::category(c) != QChar::Mark_Enclosing) {
            speakable += u' ';
        }
    }
    return anyWord ? speakable.trimmed() : QString();
}

}  // namespace quorvane
