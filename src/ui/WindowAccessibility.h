#pragma once

#include "ui/SkinnedWindow.h"

namespace quorvane {

// What a screen reader sees of a skinned window: its picture controls as buttons and links with a
// press action, its status line as a status bar, and no hidden picture holders. Installs Qt's
// accessibility factory for them; repeated calls do nothing.
void InstallWindowAccessibility();

}  // namespace quorvane
