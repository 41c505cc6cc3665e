#include <QApplication>
#include <QClipboard>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "config/Configuration.h"
#include "platform/HotkeyKeys.h"
#include "platform/SelectionHotkey.h"
#include "ui/ServicesDialog.h"

using namespace quorvane;
using namespace Qt::StringLiterals;

namespace {

// Where the user's settings are: %APPDATA% on Windows, $XDG_CONFIG_HOME elsewhere.
#ifdef Q_OS_WIN
constexpr char kSettingsHome[] = "APPDATA";
#else
constexpr char kSettingsHome[] = "XDG_CONFIG_HOME";
#endif

// A key combination that no desktop takes for itself.
const QKeySequence kTestKeys(u"Ctrl+Alt+Shift+F10"_s);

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
    void servicesDialogOffersTheKeyWhereThePlatformHasOne();

private:
    std::unique_ptr<QTemporaryDir> mConfigHome;
};

void TestSelectionHotkey::init() {
    mConfigHome = std::make_unique<QTemporaryDir>();
    qputenv(kSettingsHome, mConfigHome->path().toUtf8());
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
    QApplication::clipboard()->setText(u"剪贴板原有的内容"_s);
    QLineEdit box(u"猫が好きです。"_s);
    box.show();
    box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    if (selected) {
        box.setSelection(0, 5);
    } else {
        box.deselect();
    }
    SelectionHotkey hotkey;
    QCOMPARE(hotkey.Hold(kTestKeys), QString());
    QSignalSpy copied(&hotkey, &SelectionHotkey::selectionCopied);

    std::vector<INPUT> press;
    for (const WORD key : {WORD(VK_CONTROL), WORD(VK_MENU), WORD(VK_SHIFT), WORD(VK_F10)}) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        press.push_back(input);
    }
    QCOMPARE(SendInput(UINT(press.size()), press.data(), sizeof(INPUT)), UINT(press.size()));
    QVERIFY(copied.wait(5000));
    QCOMPARE(copied.takeFirst().at(0).toString(), selected ? u"猫が好きで"_s : QString());
    QTRY_COMPARE(QApplication::clipboard()->text(), u"剪贴板原有的内容"_s);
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
    dialog.accept();
    QVERIFY2(!dialog.isVisible(), qPrintable(dialog.findChild<QLabel *>(u"problem"_s)->text()));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), u"Ctrl+Shift+F9"_s);
    QCOMPARE(ReadSelectionHotkey(), u"Ctrl+Shift+F9"_s);
}

QTEST_MAIN(TestSelectionHotkey)
#include "tst_selectionhotkey.moc"
