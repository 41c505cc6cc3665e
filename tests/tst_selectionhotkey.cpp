#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "config/Configuration.h"
#include "platform/HotkeyKeys.h"
#include "platform/SelectionHotkey.h"
#include "support/UserHomes.h"
#include "ui/ServicesDialog.h"

using namespace quorvane;
using namespace Qt::StringLiterals;

namespace {

// A key combination that no desktop takes for itself.
const QKeySequence kTestKeys(u"Ctrl+Alt+Shift+F10"_s);
const QString kClipboardBefore = u"剪贴板原有的内容"_s;

#ifdef Q_OS_WIN
// Presses `keys` in order as a keyboard would, and lets them go in reverse unless `holding`.
bool Press(std::initializer_list<WORD> keys, bool holding) {
    std::vector<INPUT> inputs;
    for (const WORD key : keys) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        inputs.push_back(input);
    }
    for (auto key = std::rbegin(keys); !holding && key != std::rend(keys); ++key) {
        inputs.push_back(inputs.front());
        inputs.back().ki.wVk = *key;
        inputs.back().ki.dwFlags = KEYEVENTF_KEYUP;
    }
    return SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

// Presses the test's key, still held when it copies, and waits for what it copied.
QString CopyByHotkey() {
    SelectionHotkey hotkey;
    if (!hotkey.Hold(kTestKeys).isEmpty()) {
        return u"(not held)"_s;
    }
    QSignalSpy copied(&hotkey, &SelectionHotkey::selectionCopied);
    if (!Press({VK_CONTROL, VK_MENU, VK_SHIFT, VK_F10}, true) || !copied.wait(5000)) {
        return u"(nothing came)"_s;
    }
    return copied.at(0).at(0).toString();
}

// Presses the test's key and ends the key's holder as soon as it has sent Ctrl+C, which lets go
// of the keys first: what the foreground window copies arrives after.
void EndDuringTheCopy() {
    auto hotkey = std::make_unique<SelectionHotkey>();
    QVERIFY(hotkey->Hold(kTestKeys).isEmpty());
    QVERIFY(Press({VK_CONTROL, VK_MENU, VK_SHIFT, VK_F10}, true));
    QDeadlineTimer deadline(5000);
    while (!(GetAsyncKeyState(VK_F10) & 0x8000) && !deadline.hasExpired()) {
        QCoreApplication::processEvents();  // until the keys are down
    }
    while ((GetAsyncKeyState(VK_F10) & 0x8000) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    QVERIFY(!deadline.hasExpired());
    hotkey.reset();
}
#endif

}  // namespace

// The key held for the selection: its keys as RegisterHotKey takes them, the key held on Windows
// and what it copies, and its field in the services dialog.
class TestSelectionHotkey : public QObject {
    Q_OBJECT

private slots:
    void init();
    void keysAreThoseRegisterHotKeyTakes_data();
    void keysAreThoseRegisterHotKeyTakes();
    void keysThatCannotBeHeldAreRefused_data();
    void keysThatCannotBeHeldAreRefused();
    void keyHeldByAnotherIsSaidClearly();
    void keyCopiesTheSelectionAndPutsTheClipboardBack_data();
    void keyCopiesTheSelectionAndPutsTheClipboardBack();
    void anotherProgramsSelectionIsCopied_data();
    void anotherProgramsSelectionIsCopied();
    void servicesDialogOffersTheKeyWhereThePlatformHasOne();

private:
    std::unique_ptr<QTemporaryDir> mConfigHome;
};

void TestSelectionHotkey::init() {
    mConfigHome = std::make_unique<QTemporaryDir>();
    qputenv(user_homes::kSettingsHome, mConfigHome->path().toUtf8());
}

// Microsoft's values: RegisterHotKey's MOD_ALT 0x1, MOD_CONTROL 0x2, MOD_SHIFT 0x4, MOD_WIN 0x8,
// MOD_NOREPEAT 0x4000, and the virtual-key codes' table.
void TestSelectionHotkey::keysAreThoseRegisterHotKeyTakes_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<uint>("modifiers");
    QTest::addColumn<uint>("virtualKey");
    QTest::newRow("Ctrl+Alt+D") << u"Ctrl+Alt+D"_s << 0x4003u << 0x44u;
    QTest::newRow("Alt+7") << u"Alt+7"_s << 0x4001u << 0x37u;
    QTest::newRow("Ctrl+Shift+F12") << u"Ctrl+Shift+F12"_s << 0x4006u << 0x7Bu;
    QTest::newRow("Meta+F24") << u"Meta+F24"_s << 0x4008u << 0x87u;
    QTest::newRow("Ctrl+Meta+Space") << u"Ctrl+Meta+Space"_s << 0x400Au << 0x20u;
    QTest::newRow("all four with Insert") << u"Ctrl+Alt+Shift+Meta+Ins"_s << 0x400Fu << 0x2Du;
    QTest::newRow("PgDown") << u"Ctrl+Alt+PgDown"_s << 0x4003u << 0x22u;
    QTest::newRow("Left") << u"Alt+Left"_s << 0x4001u << 0x25u;
    QTest::newRow("Pause") << u"Ctrl+Pause"_s << 0x4002u << 0x13u;
    QTest::newRow("comma") << u"Ctrl+,"_s << 0x4002u << 0xBCu;
    QTest::newRow("minus") << u"Ctrl+Alt+-"_s << 0x4003u << 0xBDu;
}

void TestSelectionHotkey::keysAreThoseRegisterHotKeyTakes() {
    QFETCH(QString, keys);
    QFETCH(uint, modifiers);
    QFETCH(uint, virtualKey);
    const std::optional<HotkeyKeys> held = HotkeyKeysOf(QKeySequence(keys));
    QVERIFY(held);
    QCOMPARE(held->modifiers, modifiers);
    QCOMPARE(held->virtualKey, virtualKey);
    QCOMPARE(SelectionHotkey::Problem(QKeySequence(keys)), QString());
}

void TestSelectionHotkey::keysThatCannotBeHeldAreRefused_data() {
    QTest::addColumn<QString>("keys");
    QTest::newRow("no modifier") << u"D"_s;
    QTest::newRow("Shift alone") << u"Shift+D"_s;
    QTest::newRow("two combinations") << u"Ctrl+Alt+D, Ctrl+Alt+E"_s;
    QTest::newRow("a key of the layout") << u"Ctrl+;"_s;
    QTest::newRow("a modifier alone") << u"Ctrl+Alt"_s;
}

// Windows says why; elsewhere nothing is held, so nothing is refused.
void TestSelectionHotkey::keysThatCannotBeHeldAreRefused() {
    QFETCH(QString, keys);
    const QKeySequence sequence(keys);
    QVERIFY(!HotkeyKeysOf(sequence));
    const QString problem = SelectionHotkey::Problem(sequence);
    SelectionHotkey hotkey;
    QCOMPARE(hotkey.Hold(sequence), problem);
    if (SelectionHotkey::exists()) {
        QVERIFY2(problem.contains(sequence.toString(QKeySequence::NativeText)),
                 qPrintable(problem));
    } else {
        QCOMPARE(problem, QString());
    }
}

void TestSelectionHotkey::keyHeldByAnotherIsSaidClearly() {
    if (!SelectionHotkey::exists()) {
        QSKIP("The platform holds no key of Quorvane's");
    }
    SelectionHotkey first;
    SelectionHotkey second;
    QCOMPARE(first.Hold(kTestKeys), QString());
    const QString problem = second.Hold(kTestKeys);
    QVERIFY2(problem.contains(u"已被其他程序占用"_s), qPrintable(problem));
    QVERIFY(problem.contains(kTestKeys.toString(QKeySequence::NativeText)));
    // Let go, the key is the other's to hold.
    QCOMPARE(first.Hold({}), QString());
    QCOMPARE(second.Hold(kTestKeys), QString());
}

void TestSelectionHotkey::keyCopiesTheSelectionAndPutsTheClipboardBack_data() {
    QTest::addColumn<bool>("selected");
    QTest::newRow("selected") << true;
    QTest::newRow("nothing selected") << false;
}

// The user presses the key over a box of this program, whose text is selected or not.
void TestSelectionHotkey::keyCopiesTheSelectionAndPutsTheClipboardBack() {
#ifndef Q_OS_WIN
    QSKIP("The platform holds no key of Quorvane's");
#else
    QFETCH(bool, selected);
    QApplication::clipboard()->setText(kClipboardBefore);
    QLineEdit box(u"猫が好きです。"_s);
    box.show();
    box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    if (selected) {
        box.setSelection(0, 5);
    } else {
        box.deselect();
    }
    QCOMPARE(CopyByHotkey(), selected ? u"猫が好きで"_s : QString());
    QTRY_COMPARE(QApplication::clipboard()->text(), kClipboardBefore);
    // What the user held of the key was let go before Ctrl+C.
    for (const WORD key : {VK_CONTROL, VK_MENU, VK_SHIFT, VK_F10}) {
        QVERIFY(!(GetAsyncKeyState(key) & 0x8000));
    }
#endif
}

void TestSelectionHotkey::anotherProgramsSelectionIsCopied_data() {
    QTest::addColumn<bool>("endsDuringTheCopy");
    QTest::newRow("held on") << false;
    QTest::newRow("the window closes during the copy") << true;
}

// The user selects all of a text in Notepad and presses the key; the clipboard is put back also
// when the window that holds the key closes before the copy has come.
void TestSelectionHotkey::anotherProgramsSelectionIsCopied() {
#ifndef Q_OS_WIN
    QSKIP("The platform holds no key of Quorvane's");
#else
    QFETCH(bool, endsDuringTheCopy);
    QTemporaryDir folder;
    QFile text(folder.filePath(u"text.txt"_s));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write(u"\uFEFF今日は良い天気です"_s.toUtf8());
    text.close();
    QApplication::clipboard()->setText(kClipboardBefore);
    QProcess notepad;
    notepad.start(u"notepad.exe"_s, {QDir::toNativeSeparators(text.fileName())});
    HWND window = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((window = FindWindowW(L"Notepad", nullptr)), 20000);
    QTRY_VERIFY(SetForegroundWindow(window) && GetForegroundWindow() == window);
    QVERIFY(Press({VK_CONTROL, 'A'}, false));
    if (endsDuringTheCopy) {
        EndDuringTheCopy();
        QTest::qWait(1000);  // anything the copy still did
        QCOMPARE(QApplication::clipboard()->text(), kClipboardBefore);
    } else {
        QCOMPARE(CopyByHotkey(), u"今日は良い天気です"_s);
        QTRY_COMPARE(QApplication::clipboard()->text(), kClipboardBefore);
    }
    notepad.kill();
    notepad.waitForFinished();
#endif
}

void TestSelectionHotkey::servicesDialogOffersTheKeyWhereThePlatformHasOne() {
    ServicesDialog dialog(ParseServiceChain(u"google"_s).chain.value(), ChainOrigin::Saved, {}, {},
                          nullptr);
    auto *field = dialog.findChild<QKeySequenceEdit *>(u"selectionHotkey"_s);
    QCOMPARE(field != nullptr, SelectionHotkey::exists());
    if (!field) {
        return;
    }
    QCOMPARE(field->keySequence(), QKeySequence(u"Ctrl+Alt+D"_s));
    QSignalSpy changed(&dialog, &ServicesDialog::selectionHotkeyChanged);
    dialog.show();
    QTest::keyClick(field, Qt::Key_D, Qt::ShiftModifier);
    dialog.accept();
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.findChild<QLabel *>(u"problem"_s)->text().contains(u"Shift+D"_s));

    field->clear();
    QTest::keyClick(field, Qt::Key_F9, Qt::ControlModifier | Qt::ShiftModifier);
    // The edit would take Return too: with its key, the focus goes to OK.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTRY_VERIFY(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->hasFocus());
    dialog.accept();
    QVERIFY2(!dialog.isVisible(), qPrintable(dialog.findChild<QLabel *>(u"problem"_s)->text()));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), u"Ctrl+Shift+F9"_s);
    QCOMPARE(ReadSelectionHotkey(), u"Ctrl+Shift+F9"_s);
}

QTEST_MAIN(TestSelectionHotkey)
#include "tst_selectionhotkey.moc"
