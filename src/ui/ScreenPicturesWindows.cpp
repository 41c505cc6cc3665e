/*
 * Takes every screen's picture through Qt, with a fixed message when none is taken.
 */
#include "ui/ScreenArea.h"

namespace quorvane {

ScreenPictures TakeScreenPictures() {
    ScreenPictures pictures = GrabbedScreens();
    if (pictures.screens.isEmpty()) {
        pictures.error = QStringLiteral("无法截取屏幕。");
    }
    return pictures;
}

}  // namespace quorvane
