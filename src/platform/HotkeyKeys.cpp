/*
 * Turns a Qt key sequence into the modifier flags and virtual-key code that Windows'
 * RegisterHotKey takes. HotkeyKeysOf checks that the sequence is one combination, maps its key
 * through VirtualKeyOf, and then ORs one flag for each held modifier onto the no-repeat flag.
 * VirtualKeyOf maps letters and digits straight across, function keys by their offset from F1, and
 * the rest through the kNamedKeys table.
 */
#include "platform/HotkeyKeys.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quorvane {

namespace {

// Windows' values, which this file also serves on platforms without its headers.
constexpr quint32 kModAlt = 0x0001;
constexpr quint32 kModControl = 0x0002;
constexpr quint32 kModShift = 0x0004;
constexpr quint32 kModWin = 0x0008;
constexpr quint32 kModNoRepeat = 0x4000;
constexpr quint32 kVirtualKeyF1 = 0x70;

// Qt's keys whose virtual keys are not their own codes.
constexpr std::array<std::pair<Qt::Key, quint32>, 22> kNamedKeys{{
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},    {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},     {Qt::Key_Pause, 0x13},  {Qt::Key_Escape, 0x1B},
    {Qt::Key_Space, 0x20},     {Qt::Key_PageUp, 0x21}, {Qt::Key_PageDown, 0x22},
    {Qt::Key_End, 0x23},       {Qt::Key_Home, 0x24},   {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},        {Qt::Key_Right, 0x27},  {Qt::Key_Down, 0x28},
    {Qt::Key_Print, 0x2C},     {Qt::Key_Insert, 0x2D}, {Qt::Key_Delete, 0x2E},
    {Qt::Key_Plus, 0xBB},      {Qt::Key_Comma, 0xBC},  {Qt::Key_Minus, 0xBD},
    {Qt::Key_Period, 0xBE},
}};

std::optional<quint32> VirtualKeyOf(Qt::Key key) {
    // Letters and digits are their own virtual keys, as in ASCII.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        return quint32(key);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        // Qt's and Windows' function keys both run in unbroken order, so F5 gives 0x70 + 4 = 0x74.
        return kVirtualKeyF1 + quint32(key - Qt::Key_F1);
    }
    // A plain linear scan of the table; Return and Enter both give 0x0D. Any key not in it has no
    // virtual key.
    const auto *named = std::find_if(kNamedKeys.begin(), kNamedKeys.end(),
                                     [key](const auto &row) { return row.first == key; });
    return named == kNamedKeys.end() ? std::nullopt : std::optional(named->second);
}

}  // namespace

std::optional<HotkeyKeys> HotkeyKeysOf(const QKeySequence &keys) {
    // Zero combinations (an empty sequence) and chords such as "Ctrl+K, Ctrl+C" are both refused.
    if (keys.count() != 1) {
        return std::nullopt;
    }
    const Qt::KeyboardModifiers held = keys[0].keyboardModifiers();
    const std::optional<quint32> virtualKey = VirtualKeyOf(keys[0].key());
    // Shift alone is not enough, and any other modifier, such as the keypad's, refuses the
    // sequence.
    if (!virtualKey || !(held & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ||
        (held & ~(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier))) {
        return std::nullopt;
    }
    // No-repeat keeps a key held down from sending the hotkey again and again.
    quint32 modifiers = kModNoRepeat;
    for (const auto &[modifier, value] :
         {std::pair{Qt::AltModifier, kModAlt}, std::pair{Qt::ControlModifier, kModControl},
          std::pair{Qt::ShiftModifier, kModShift}, std::pair{Qt::MetaModifier, kModWin}}) {
        if (held & modifier) {
            modifiers |= value;
        }
    }
    // Ctrl+Shift+A gives modifiers 0x4000|0x0002|0x0004 = 0x4006 and virtual key 0x41.
    return HotkeyKeys{modifiers, *virtualKey};
}

}  // namespace quorvane
