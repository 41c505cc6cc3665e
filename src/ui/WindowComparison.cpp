/*
 * Makes the comparison window on the first Compare and reuses it afterwards. Each comparison takes
 * the translate command's chain and limits at the time of the call, so a chain set through the
 * services dialog serves the next comparison. A translation that the comparison window reports as
 * used goes into the boxes through ShowTranslation, with its direction.
 */
#include "ui/WindowComparison.h"

#include "app/TranslateCommand.h"
#include "ui/ComparisonWindow.h"
#include "ui/WindowBoxes.h"

namespace quorvane {

WindowComparison::WindowComparison(const TranslateCommand &command, WindowBoxes &boxes,
                                   HistoryKeeper &history, QWidget &window, int controlsHeight)
    : QObject(&window),
      mCommand(command),
      mBoxes(boxes),
      mHistory(history),
      mWindow(window),
      mControlsHeight(controlsHeight) {}

void WindowComparison::Compare(const QString &text, TranslateDirection direction) {
    // Made only once, so the used connection below is never doubled.
    if (!mComparison) {
        mComparison = new ComparisonWindow(&mWindow, &mHistory, mControlsHeight);
        connect(mComparison, &ComparisonWindow::used, this,
                [this](const QString &translation, TranslateDirection translated) {
                    mBoxes.ShowTranslation(translation, translated);
                });
    }
    mComparison->Compare(text, direction, mCommand.chain(), {.limits = mCommand.limits()});
}

}  // namespace quorvane
