#pragma once

#include <QKeySequence>

#include <optional>

namespace quorvane {

// A global hotkey as Windows' RegisterHotKey takes it: its modifiers (MOD_ALT, MOD_CONTROL,
// MOD_SHIFT, MOD_WIN, with MOD_NOREPEAT) and its virtual-key code.
struct HotkeyKeys {
    quint32 modifiers = 0;
    quint32 virtualKey = 0;

    friend bool operator==(const HotkeyKeys &, const HotkeyKeys &) = default;
};

// The hotkey that `keys` stands for: one combination with Ctrl, Alt or Meta (the Windows key),
// and a letter, a digit, F1 to F24, a key of the editing and moving block, Space, or one of the
// keys that every layout has at the same virtual key (+ , - .); none for other sequences.
std::optional<HotkeyKeys> HotkeyKeysOf(const QKeySequence &keys);

}  // namespace quorvane
