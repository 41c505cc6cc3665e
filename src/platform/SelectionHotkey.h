#pragma once

#include <QKeySequence>
#include <QObject>

#include <memory>

namespace quorvane {

// The key that the running window holds across the desktop to translate what another program
// has selected, where the platform lets a program hold one (Windows); elsewhere the desktop's own
// shortcut runs `quorvane --selection`, and this key is never held.
class SelectionHotkey : public QObject {
    Q_OBJECT

public:
    // Whether the platform lets the window hold a key of its own.
    static bool exists();
    // Why `keys` cannot be held; "" when it can, and for none.
    static QString Problem(const QKeySequence &keys);

    explicit SelectionHotkey(QObject *parent = nullptr);
    ~SelectionHotkey() override;

    // Holds `keys` (none when empty) in place of the key held before; "" when held, else why not,
    // in words for the user.
    QString Hold(const QKeySequence &keys);

signals:
    // The key was pressed and the foreground window's selection copied: its text, "" when it had
    // none. The clipboard holds again what it held before.
    void selectionCopied(const QString &text);

private:
    struct Held;
    std::unique_ptr<Held> mHeld;
};

}  // namespace quorvane
