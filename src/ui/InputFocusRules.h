#pragma once

#include <QObject>
#include <functional>

class QTextEdit;
class QWidget;

namespace quorvane {

// The input box's rules of focus and keys: every arrival of the focus selects the whole text, so
// that typing replaces it; the press that brought the focus is swallowed, and no later one; the
// focus coming back from the box's own context menu, or from another window of Quorvane's (the
// comparison, the history), keeps the selection it left; Ctrl+Return asks for a translation.
class InputFocusRules : public QObject {
public:
    InputFocusRules(QTextEdit *txtTop, std::function<void()> translate);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void txtTop_GotFocus(Qt::FocusReason reason);
    // Whether the focus, arriving for `reason`, comes back to a selection that stays.
    bool KeepsSelection(Qt::FocusReason reason) const;

    QTextEdit *txtTop;
    // Kept, not asked of the box: events reach the filter while the box is being destroyed.
    QWidget *mTextArea;
    std::function<void()> mTranslate;
    bool mSwallowFocusClick = false;
    // The focus left when another window of Quorvane's became the active one.
    bool mLeftForOwnWindow = false;
};

}  // namespace quorvane
