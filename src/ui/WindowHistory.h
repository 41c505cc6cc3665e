#pragma once

#include <QObject>

#include "app/HistoryKeeper.h"

class QWidget;

namespace quorvane {

class HistoryWindow;
class StatusLine;
class WindowBoxes;

// The window's history: where its translations and comparisons are kept, as quorvane.conf says,
// the store's messages on the status line, and the history window, whose chosen entry comes back
// into the boxes.
class WindowHistory : public QObject {
    Q_OBJECT

public:
    WindowHistory(WindowBoxes &boxes, StatusLine &status, QWidget &window);

    HistoryKeeper &keeper() { return mKeeper; }
    // Shows the history window, raised.
    void Open();

private:
    HistoryKeeper mKeeper;
    WindowBoxes &mBoxes;
    QWidget &mWindow;
    HistoryWindow *mHistoryWindow = nullptr;
};

}  // namespace quorvane
