/*
 * Owns the history keeper, made from the kept history setting and the default path, and one
 * history window over it, made on first Open and reused; an entry chosen there goes back into both
 * boxes with its direction.
 */
#include "ui/WindowHistory.h"

#include "config/Configuration.h"
#include "ui/HistoryWindow.h"
#include "ui/StatusLine.h"
#include "ui/WindowBoxes.h"

namespace quorvane {

WindowHistory::WindowHistory(WindowBoxes &boxes, StatusLine &status, QWidget &window)
    : QObject(&window),
      mKeeper(ReadHistoryKeeping(), DefaultHistoryPath(),
              [this, &status](History &store) {
                  // The keeper hands each store to this callback, which routes that store's
                  // problem messages to the status line unchanged.
                  connect(&store, &History::problem, this,
                          [&status](const QString &message) { status.setLine(message); });
              }),
      mBoxes(boxes),
      mWindow(window) {}

void WindowHistory::Open() {
    // Later calls only reopen the same window.
    if (!mHistoryWindow) {
        mHistoryWindow = new HistoryWindow(mKeeper, &mWindow);
        connect(mHistoryWindow, &HistoryWindow::chosen, this, [this](const HistoryEntry &entry) {
            mBoxes.ShowKept(entry.source, entry.translation, entry.direction);
        });
    }
    mHistoryWindow->Open();
}

}  // namespace quorvane
