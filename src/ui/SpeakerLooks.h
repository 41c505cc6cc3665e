#pragma once

#include <QPixmap>

namespace quorvane {

// The size of a box's speaker control.
inline constexpr QSize kSpeakerSize(24, 18);

// The speaker control's picture in the skin's colours: a speaker sounding, or, while its box is
// read, the stop mark that a press gives. Drawn for the screen's pixel ratio.
QPixmap SpeakerPicture(bool reading, qreal devicePixelRatio);

}  // namespace quorvane
