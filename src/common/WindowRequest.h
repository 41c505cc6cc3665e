#pragma once

class QString;

namespace quorvane {

// What a start of the program asks of the session's one window.
enum class WindowRequest { Show, TranslateSelection, TranslateScreenArea, ChooseServices };

// The session's one window as later starts, callers on the bus and launchers reach it.
class RequestedWindow {
public:
    virtual ~RequestedWindow() = default;

    virtual void Fulfil(WindowRequest request) = 0;
    // Shows the window, puts `text` into the input box in place of what was there and translates
    // it in the direction that Ctrl+Return would choose, in place of a translation in progress.
    virtual void TranslateGivenText(const QString &text) = 0;
    // Translates through `services`, as --service writes them, for the rest of the session; the
    // saved choice stays as it is.
    virtual void UseServicesFromStart(const QString &services) = 0;
};

}  // namespace quorvane
