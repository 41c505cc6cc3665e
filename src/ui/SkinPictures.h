#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <future>

namespace quorvane {

// The skin's see-through colour: pure blue.
inline constexpr QRgb kColourKey = qRgb(0, 0, 255);

// The window's skin as images, which any thread may decode. On a screen of device pixel ratio 2 or
// more each picture is its drawing at twice the size.
struct SkinImages {
    QImage background;
    QImage shape;  // in logical pixels: set where the 1x background is not pure blue
    // The picture buttons' looks by name ("imgJa2Ch1").
    QHash<QString, QImage> looks;
};

// Starts decoding the skin on a thread of its own.
std::future<SkinImages> DecodeSkin(qreal devicePixelRatio);

}  // namespace quorvane
