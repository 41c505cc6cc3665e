#pragma once

#include <QObject>

#include "common/WindowRequest.h"

namespace quorvane {

class ScreenAreaReader;
class StatusLine;
class frmMain;

// What reaches the window from outside it: a later start, a caller on the bus, a launcher's
// action. A text, the primary selection or a screen area's text goes into the input box in place
// of what was there and is translated in the direction that Ctrl+Return would choose.
class OutsideRequests : public QObject, public RequestedWindow {
    Q_OBJECT

public:
    OutsideRequests(frmMain &window, StatusLine &status);

    void Fulfil(WindowRequest request) override;
    void TranslateGivenText(const QString &text) override;
    void UseServicesFromStart(const QString &services) override;

private:
    // The primary selection where the platform has one, else the clipboard; with nothing
    // selected, the window stays as it was and its status line says so.
    void TranslateSelection();
    // Freezes the screens for the user to drag a rectangle over text.
    void TranslateScreenArea();
    void TranslateReadText(const QString &text);

    frmMain &mWindow;
    StatusLine &mStatus;
    ScreenAreaReader *mScreenArea;
};

}  // namespace quorvane
