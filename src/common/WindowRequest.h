#pragma once

namespace quorvane {

// What a start of the program asks of the session's one window.
enum class WindowRequest { Show, TranslateSelection, TranslateScreenArea, ChooseServices };

}  // namespace quorvane
