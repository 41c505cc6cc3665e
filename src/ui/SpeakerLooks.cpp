/*
 * Paints the speaker control's two pictures at the screen's pixel ratio: a rounded box in the
 * skin's colours holding a speaker glyph, or a stop square while reading. All coordinates are
 * logical pixels inside the 24 by 18 box.
 */
#include "ui/SpeakerLooks.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvane {

namespace {

// The colours of the skin's bar of hotspots.
const QColor kFill(240, 246, 252);
const QColor kOutline(168, 186, 204);
const QColor kGlyph(86, 108, 138);
const QColor kReadingFill(212, 236, 254);
const QColor kReadingGlyph(43, 88, 145);

void DrawSpeaker(QPainter &painter) {
    QPainterPath speaker;
    speaker.moveTo(6, 7);
    speaker.lineTo(9, 7);
    speaker.lineTo(13, 3.5);
    speaker.lineTo(13, 14.5);
    speaker.lineTo(9, 11);
    speaker.lineTo(6, 11);
    speaker.closeSubpath();
    painter.fillPath(speaker, kGlyph);
    painter.setPen(QPen(kGlyph, 1.3, Qt::SolidLine, Qt::RoundCap));
    // Qt angles are in sixteenths of a degree, so each arc starts 50 degrees below three o'clock
    // and sweeps 100 degrees up, the second one wider.
    painter.drawArc(QRectF(10.5, 5.5, 5, 7), -50 * 16, 100 * 16);
    painter.drawArc(QRectF(10, 3, 8.5, 12), -50 * 16, 100 * 16);
}

void DrawStop(QPainter &painter) {
    painter.fillRect(QRectF(8, 5, 8, 8), kReadingGlyph);
}

}  // namespace

QPixmap SpeakerPicture(bool reading, qreal devicePixelRatio) {
    // The pixmap is sized in device pixels, so ratio 2 gives 48 by 36, and the ratio set next lets
    // the painter keep drawing in logical units.
    QPixmap picture(kSpeakerSize * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kOutline, 1));
    painter.setBrush(reading ? kReadingFill : kFill);
    painter.drawRoundedRect(QRectF(0.5, 0.5, kSpeakerSize.width() - 1, kSpeakerSize.height() - 1),
                            3, 3);
    if (reading) {
        DrawStop(painter);
    } else {
        DrawSpeaker(painter);
    }
    return picture;
}

}  // namespace quorvane
