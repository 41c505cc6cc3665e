/*
 * Writes segments in flash-card form: 食[た], べる, 物[もの] give 食[た]べる 物[もの], with unread pieces
 * written as they stand.
 */
#include "readings/ReadingSegment.h"

namespace quorvane {

QString FlashCardForm(const ReadingSegments &segments) {
    QString form;
    for (const ReadingSegment &segment : segments) {
        if (segment.reading.isEmpty()) {
            form += segment.text;
            continue;
        }
        if (!form.isEmpty() && !form.endsWith(u'\n') && !form.endsWith(u' ')) {
            form += u' ';
        }
        form += segment.text + u'[' + segment.reading + u']';
    }
    return form;
}

}  // namespace quorvane
