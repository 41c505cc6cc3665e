// Annotate: the segments, joined, make the text again; none is empty; a segment with a reading
// holds a Chinese character or a digit (a number read with its counter); neighbours without a
// reading are one segment.
#include "FuzzInput.h"
#include "readings/Annotator.h"
#include "readings/TextRuns.h"

namespace {

bool HoldsHanOrDigit(const QString &text) {
    for (const char32_t c : text.toUcs4()) {
        if (quorvane::IsHan(c) || QChar::isDigit(c)) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const auto language =
        data[0] % 2 == 0 ? quorvane::TextLanguage::Japanese : quorvane::TextLanguage::Chinese;
    const QString text = TextFromUtf16(data + 1, size - 1);
    const quorvane::Annotation annotation = quorvane::Annotate(text, language);
    QString whole;
    bool lastUnread = false;
    for (const quorvane::ReadingSegment &segment : annotation.segments) {
        whole += segment.text;
        FUZZ_ASSERT(!segment.text.isEmpty());
        FUZZ_ASSERT(segment.reading.isEmpty() || HoldsHanOrDigit(segment.text));
        FUZZ_ASSERT(!(lastUnread && segment.reading.isEmpty()));
        lastUnread = segment.reading.isEmpty();
    }
    FUZZ_ASSERT(whole == text);
    return 0;
}
