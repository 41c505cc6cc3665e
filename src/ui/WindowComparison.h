#pragma once

#include <QObject>

#include "translation/TranslateDirection.h"

class QWidget;

namespace quorvane {

class ComparisonWindow;
class HistoryKeeper;
class TranslateCommand;
class WindowBoxes;

// The comparison beside the window: its window made at the first comparison, asked through the
// window's chain and bounds, its translations kept, and the one chosen with 使用 put into the
// lower box.
class WindowComparison : public QObject {
    Q_OBJECT

public:
    // `controlsHeight`: the window's top rows that hold its controls (the hotspots and the status
    // line, above the input box).
    WindowComparison(const TranslateCommand &command, WindowBoxes &boxes, HistoryKeeper &history,
                     QWidget &window, int controlsHeight);

    // Compares `text` in `direction` through every service of the window's chain, in place of
    // the comparison in progress.
    void Compare(const QString &text, TranslateDirection direction);

private:
    const TranslateCommand &mCommand;
    WindowBoxes &mBoxes;
    HistoryKeeper &mHistory;
    QWidget &mWindow;
    int mControlsHeight;
    ComparisonWindow *mComparison = nullptr;
};

}  // namespace quorvane
