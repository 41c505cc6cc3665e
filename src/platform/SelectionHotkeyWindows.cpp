#include "platform/SelectionHotkey.h"

#include <windows.h>

#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>
#include <cwchar>
#include <optional>
#include <utility>
#include <vector>

#include "platform/HotkeyKeys.h"

namespace quorvane {

using namespace Qt::StringLiterals;

namespace {

constexpr int kHotkeyId = 1;
// How long the foreground window has to copy its selection, and how often the clipboard is
// looked at meanwhile.
constexpr int kCopyMilliseconds = 1000;
constexpr int kLookMilliseconds = 10;
// A virtual key that no keyboard sends: pressed between a held Alt's or Windows key's press and
// release, it keeps their release from opening the menu bar or the Start menu.
constexpr WORD kMaskKey = 0xE8;
constexpr WORD kAltAndWindowsKeys[] = {VK_LMENU, VK_RMENU, VK_LWIN, VK_RWIN};
constexpr WORD kModifierKeys[] = {VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU,
                                  VK_LSHIFT,   VK_RSHIFT,   VK_LWIN,  VK_RWIN};
constexpr wchar_t kWindowClass[] = L"QuorvaneSelectionHotkey";

bool IsDown(WORD key) {
    return GetAsyncKeyState(key) & 0x8000;
}

INPUT Keystroke(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = WORD(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    const bool extended = key == VK_RCONTROL || key == VK_RMENU || key == VK_LWIN || key == VK_RWIN;
    input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

// Releases what the user still holds of the hotkey, then presses Ctrl+C, in one piece of input.
void SendCopy(WORD hotkeyKey) {
    std::vector<INPUT> inputs;
    if (std::any_of(std::begin(kAltAndWindowsKeys), std::end(kAltAndWindowsKeys), IsDown)) {
        inputs.push_back(Keystroke(kMaskKey, false));
        inputs.push_back(Keystroke(kMaskKey, true));
    }
    std::vector<WORD> held(std::begin(kModifierKeys), std::end(kModifierKeys));
    held.push_back(hotkeyKey);
    for (WORD key : held) {
        if (IsDown(key)) {
            inputs.push_back(Keystroke(key, true));
        }
    }
    for (const auto &[key, up] : {std::pair{WORD(VK_CONTROL), false}, std::pair{WORD('C'), false},
                                  std::pair{WORD('C'), true}, std::pair{WORD(VK_CONTROL), true}}) {
        inputs.push_back(Keystroke(key, up));
    }
    SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
}

// The clipboard, open to this thread while it lives.
class OpenedClipboard {
public:
    explicit OpenedClipboard(HWND owner) : mOpen(OpenClipboard(owner)) {}
    ~OpenedClipboard() {
        if (mOpen) {
            CloseClipboard();
        }
    }
    OpenedClipboard(const OpenedClipboard &) = delete;
    OpenedClipboard &operator=(const OpenedClipboard &) = delete;
    explicit operator bool() const { return mOpen; }

private:
    bool mOpen;
};

// Whether a format's data is bytes in global memory: GDI's objects and the handles private to
// the program that set them are not.
bool InGlobalMemory(UINT format) {
    switch (format) {
        case CF_BITMAP:
        case CF_METAFILEPICT:
        case CF_PALETTE:
        case CF_ENHMETAFILE:
        case CF_OWNERDISPLAY:
        case CF_DSPBITMAP:
        case CF_DSPMETAFILEPICT:
        case CF_DSPENHMETAFILE:
            return false;
        default:
            return format < CF_PRIVATEFIRST || format > CF_GDIOBJLAST;
    }
}

// The clipboard's data format by format, of the formats in global memory; Windows makes the
// others again from them (a bitmap from its DIB). The clipboard is open.
using ClipboardContents = std::vector<std::pair<UINT, QByteArray>>;

ClipboardContents ReadContents() {
    ClipboardContents contents;
    for (UINT format = EnumClipboardFormats(0); format != 0;
         format = EnumClipboardFormats(format)) {
        const HANDLE data = InGlobalMemory(format) ? GetClipboardData(format) : nullptr;
        if (const auto *bytes = data ? static_cast<const char *>(GlobalLock(data)) : nullptr) {
            contents.emplace_back(format, QByteArray(bytes, qsizetype(GlobalSize(data))));
            GlobalUnlock(data);
        }
    }
    return contents;
}

// Puts `contents` in place of what the clipboard holds. The clipboard is open.
void WriteContents(const ClipboardContents &contents) {
    EmptyClipboard();
    for (const auto &[format, bytes] : contents) {
        const HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(bytes.size()));
        void *target = data ? GlobalLock(data) : nullptr;
        if (!target) {
            GlobalFree(data);
            continue;
        }
        memcpy(target, bytes.constData(), size_t(bytes.size()));
        GlobalUnlock(data);
        if (!SetClipboardData(format, data)) {
            GlobalFree(data);
        }
    }
}

// The clipboard's text, "" when it holds none. The clipboard is open.
QString ReadText() {
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const auto *characters = data ? static_cast<const wchar_t *>(GlobalLock(data)) : nullptr;
    if (!characters) {
        return {};
    }
    const size_t most = GlobalSize(data) / sizeof(wchar_t);
    const QString text = QString::fromWCharArray(characters, qsizetype(wcsnlen(characters, most)));
    GlobalUnlock(data);
    return text;
}

}  // namespace

// A message-only window: the hotkey's WM_HOTKEY comes to it, also while a foreign loop (a
// window's move) dispatches the thread's messages, and it owns the clipboard it puts back.
struct SelectionHotkey::Held {
    explicit Held(SelectionHotkey &hotkey);
    ~Held();

    void Copy();
    void LookAtClipboard();
    void PutBackAfterTheCopy();
    void Finish(const QString &text);
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    SelectionHotkey &hotkey;
    HWND window = nullptr;
    std::optional<HotkeyKeys> keys;
    // The copy in progress: the clipboard before it, if it could be read, and its number then.
    QTimer look;
    QDeadlineTimer deadline;
    DWORD sequenceBefore = 0;
    std::optional<ClipboardContents> before;
};

SelectionHotkey::Held::Held(SelectionHotkey &hotkey) : hotkey(hotkey) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);  // fails harmlessly when an earlier hotkey registered it
    window = CreateWindowExW(0, kWindowClass, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             windowClass.hInstance, nullptr);
    if (window) {
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    look.setInterval(kLookMilliseconds);
    QObject::connect(&look, &QTimer::timeout, &look, [this] { LookAtClipboard(); });
}

SelectionHotkey::Held::~Held() {
    if (look.isActive()) {
        PutBackAfterTheCopy();
    }
    if (window) {
        DestroyWindow(window);
    }
}

LRESULT CALLBACK SelectionHotkey::Held::Procedure(HWND window, UINT message, WPARAM wParam,
                                                  LPARAM lParam) {
    auto *held = reinterpret_cast<Held *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_HOTKEY && held && wParam == kHotkeyId) {
        held->Copy();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The clipboard is kept before Ctrl+C; the copy is awaited with the thread's messages going on,
// since the program that copies sends this window's clipboard messages while it empties it.
void SelectionHotkey::Held::Copy() {
    if (look.isActive() || !keys) {
        return;
    }
    if (const OpenedClipboard clipboard(window); clipboard) {
        before = ReadContents();
    }
    sequenceBefore = GetClipboardSequenceNumber();
    SendCopy(WORD(keys->virtualKey));
    deadline.setRemainingTime(kCopyMilliseconds);
    look.start();
}

// A copy is done once its program has closed the clipboard again.
void SelectionHotkey::Held::LookAtClipboard() {
    if (GetClipboardSequenceNumber() != sequenceBefore) {
        std::optional<QString> copied;
        if (const OpenedClipboard clipboard(window); clipboard) {
            copied = ReadText();
            if (before) {
                WriteContents(*before);
            }
        }
        if (copied) {
            Finish(*copied);
            return;
        }
    }
    if (deadline.hasExpired()) {
        Finish({});
    }
}

// A copy still awaited when the key's holder ends is awaited for the rest of its time, answering
// the messages that the copying program sends this window, and the clipboard is put back once the
// copying program has let go of it.
void SelectionHotkey::Held::PutBackAfterTheCopy() {
    while (GetClipboardSequenceNumber() == sequenceBefore && !deadline.hasExpired()) {
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        Sleep(kLookMilliseconds);
    }
    if (!before || GetClipboardSequenceNumber() == sequenceBefore) {
        return;  // nothing was copied over it
    }
    const QDeadlineTimer opening(kCopyMilliseconds);
    do {
        if (const OpenedClipboard clipboard(window); clipboard) {
            WriteContents(*before);
            return;
        }
        Sleep(kLookMilliseconds);
    } while (!opening.hasExpired());
}

void SelectionHotkey::Held::Finish(const QString &text) {
    look.stop();
    before.reset();
    emit hotkey.selectionCopied(text);
}

bool SelectionHotkey::exists() {
    return true;
}

QString SelectionHotkey::Problem(const QKeySequence &keys) {
    if (keys.isEmpty() || HotkeyKeysOf(keys)) {
        return {};
    }
    return u"%1 不能用作快捷键：要用 Ctrl、Alt 或 Win 加一个字母、数字、F1-F24、空格或方向、"
           u"编辑键。"_s.arg(keys.toString(QKeySequence::NativeText));
}

SelectionHotkey::SelectionHotkey(QObject *parent)
    : QObject(parent), mHeld(std::make_unique<Held>(*this)) {}

SelectionHotkey::~SelectionHotkey() {
    Hold({});
}

QString SelectionHotkey::Hold(const QKeySequence &keys) {
    if (mHeld->keys) {
        UnregisterHotKey(mHeld->window, kHotkeyId);
        mHeld->keys.reset();
    }
    if (const QString problem = Problem(keys); keys.isEmpty() || !problem.isEmpty()) {
        return problem;
    }
    const HotkeyKeys wanted = *HotkeyKeysOf(keys);
    const QString shown = keys.toString(QKeySequence::NativeText);
    if (!mHeld->window || !RegisterHotKey(mHeld->window, kHotkeyId, UINT(wanted.modifiers),
                                          UINT(wanted.virtualKey))) {
        const DWORD error = GetLastError();
        return error == ERROR_HOTKEY_ALREADY_REGISTERED
                   ? u"划词快捷键 %1 已被其他程序占用，请在“服务”里另选一个。"_s.arg(shown)
                   : u"无法注册划词快捷键 %1（Windows 错误 %2）。"_s.arg(shown).arg(error);
    }
    mHeld->keys = wanted;
    return {};
}

}  // namespace quorvane
