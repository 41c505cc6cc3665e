/*
 * Gives screen readers their own views of the skinned window and its controls, through a factory
 * that Qt asks for each object's accessible interface. The window lists only the children that are
 * not hidden. Picture controls become pressable items with the role they report. The status line
 * becomes a read-only status bar whose name, value and text come from the line.
 * InstallWindowAccessibility registers the factory once, and objects it does not match get Qt's
 * own interfaces.
 */
#include "ui/WindowAccessibility.h"

#include <QAccessibleWidget>

#include "ui/ImageControl.h"
#include "ui/StatusLine.h"

namespace quorvane {

namespace {

// A picture button or hotspot. Its press does what a left click does: the control's click
// handler, run from the event loop as a click's is, so that a long handler never holds up the
// screen reader's request.
class PictureAccessible : public QAccessibleWidget {
public:
    PictureAccessible(ImageControl *control, QAccessible::Role role)
        : QAccessibleWidget(control, role) {}

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &actionName) override {
        if (actionName == pressAction()) {
            // Queued, so the press returns to the screen reader at once and clicked is emitted
            // later from the event loop.
            QMetaObject::invokeMethod(static_cast<ImageControl *>(widget()), &ImageControl::clicked,
                                      Qt::QueuedConnection);
        }
    }
    // The press has no keyboard shortcut to report.
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // Only a control that reports the check box role exposes a checked state, and that state
        // is read from the control each time it is asked.
        if (role() == QAccessible::CheckBox) {
            state.checkable = true;
            state.checked = static_cast<ImageControl *>(widget())->isChecked();
        }
        return state;
    }
};

// The status line: one line of read-only text, a status bar to the screen reader.
class StatusLineAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit StatusLineAccessible(StatusLine *line)
        : QAccessibleWidget(line, QAccessible::StatusBar) {}

    // Queries for the text interface are answered by this object, so screen readers can read the
    // line by offsets. Every other interface is Qt's.
    void *interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface *>(this)
                                                  : QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name || kind == QAccessible::Value
                   ? static_cast<StatusLine *>(widget())->spokenLine()
                   : QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        return state;
    }
    // Its scroll bars and viewport are not there for the user.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    // QAccessibleTextInterface: the whole line, never a caret or a selection.
    QString text(int startOffset, int endOffset) const override {
        // Offsets select a plain substring of the whole stored line, not the cut text shown: for
        // the line "abcd", text(1, 3) gives "bc".
        return line().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(line().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    int selectionCount() const override { return 0; }
    void selection(int, int *startOffset, int *endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // Reports one attribute run that covers the whole line and has no attributes.
    QString attributes(int, int *startOffset, int *endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    QString line() const { return static_cast<StatusLine *>(widget())->line(); }
};

// The window, without the children that are hidden for good: the picture holders' container.
class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget *window) : QAccessibleWidget(window, QAccessible::Window) {}

    int childCount() const override { return int(ShownChildren().size()); }
    // The list is rebuilt on each call, so indices follow the current hidden state. value gives
    // null for an index out of range.
    QAccessibleInterface *child(int index) const override { return ShownChildren().value(index); }
    int indexOfChild(const QAccessibleInterface *child) const override {
        // indexOf takes a non-const pointer. A child that is not in the shown list gives -1.
        return int(ShownChildren().indexOf(const_cast<QAccessibleInterface *>(child)));
    }

private:
    QList<QAccessibleInterface *> ShownChildren() const {
        QList<QAccessibleInterface *> shown;
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface *child = QAccessibleWidget::child(i);
            const auto *widget = child ? qobject_cast<QWidget *>(child->object()) : nullptr;
            // isHidden is true only for widgets hidden explicitly, so children count even before
            // the window itself is shown.
            if (widget && !widget->isHidden()) {
                shown.append(child);
            }
        }
        return shown;
    }
};

QAccessibleInterface *WindowAccessibilityFactory(const QString &, QObject *object) {
    // The window is matched first. A picture control whose role is NoRole gets null, which leaves
    // it to Qt's default interface.
    if (auto *window = qobject_cast<SkinnedWindow *>(object)) {
        return new WindowAccessible(window);
    }
    if (auto *control = qobject_cast<ImageControl *>(object)) {
        const QAccessible::Role role = control->accessibleRole();
        return role == QAccessible::NoRole ? nullptr : new PictureAccessible(control, role);
    }
    if (auto *line = qobject_cast<StatusLine *>(object)) {
        return new StatusLineAccessible(line);
    }
    return nullptr;
}

}  // namespace

void InstallWindowAccessibility() {
    // A function-local static runs the installation on the first call only, so repeated calls
    // never register the factory twice.
    static const bool installed = (QAccessible::installFactory(WindowAccessibilityFactory), true);
    Q_UNUSED(installed);
}

}  // namespace quorvane
