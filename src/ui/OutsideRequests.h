#pragma once

#include <QObject>

#include "common/WindowRequest.h"

namespace quorvane {

class ScreenAreaReader;
class SelectionHotkey;
class StatusLine;
class frmMain;

// What reaches the window from outside it: a later start, a caller on the bus, a launcher's
// action, the key held for the selection. A text, the selection or a screen area's text goes into
// the input box in place of what was there and is translated in the direction that Ctrl+Return
// would choose.
class OutsideRequests : public QObject, public RequestedWindow {
    Q_OBJECT

public:
    OutsideRequests(frmMain &window, StatusLine &status);

    void Fulfil(WindowRequest request) override;
    void TranslateGivenText(const QString &text) override;
    void UseServicesFromStart(const QString &services) override;
    // Holds `keys` (QKeySequence's portable text, "" for none) across the desktop for the
    // foreground window's selection, where the platform lets the window hold a key; the status
    // line says why a key cannot be held.
    void HoldSelectionHotkey(const QString &keys);

private:
    // The primary selection where the platform has one, else the clipboard.
    void TranslateSelection();
    // With nothing selected, the window stays as it was and its status line says so.
    void TranslateSelected(const QString &selected);
    // Freezes the screens for the user to drag a rectangle over text.
    void TranslateScreenArea();
    void TranslateReadText(const QString &text);

    frmMain &mWindow;
    StatusLine &mStatus;
    ScreenAreaReader *mScreenArea;
    SelectionHotkey *mHotkey;
};

}  // namespace quorvane
