/*
 * Drives the main window through its picture buttons, hotspots and speakers, by mouse and through
 * the accessibility interfaces. init builds a fresh window for every test or data row, with its
 * settings folder redirected to a temporary directory, and cleanup destroys it, so no test sees
 * another's state. perform turns text steps into mouse events sent through the window handle, and
 * look names which numbered holder picture a button currently shows. Together they let
 * looksFollowTheMouse compare the four buttons' pictures and the window's hovering flag after each
 * row. Pages that would open in a browser are caught by UrlCatcher, which is installed as the URL
 * handler only around the click that opens them.
 */
#include <QAccessible>
#include <QDesktopServices>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QUrl>
#include <QWindow>

#include "support/ServiceStandIns.h"
#include "support/UserHomes.h"
#include "support/WindowDriver.h"
#include "ui/ImageControl.h"
#include "ui/MakerInfo.h"
#include "ui/StatusLine.h"
#include "ui/frmMain.h"
#include "voice/Voice.h"

using namespace quorvane;
using namespace Qt::StringLiterals;
using namespace window_driver;

namespace {

// The four picture buttons whose looks are compared, in the same order as the looks column of
// looksFollowTheMouse_data.
const QStringList kButtons = {u"imgJa2Ch"_s, u"imgCh2Ja"_s, u"imgMin"_s, u"imgClose"_s};
// Together with kButtons and kSpeakers these make thirteen controls, each of which must show the
// hand pointer and carry its own non-empty accessible name.
const QStringList kHotspots = {u"imgServices"_s, u"imgCompare"_s, u"imgHistory"_s, u"imgReadings"_s,
                               u"Image5"_s,      u"Image6"_s,     u"Image7"_s};
// The boxes' speakers, at their corners.
const QStringList kSpeakers = {u"imgReadInput"_s, u"imgReadOutput"_s};

// Catches the addresses handed to the web browser.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    // Every address passed to open, in order. Tests compare it with a one-element list, so an
    // address opened twice or not at all fails the comparison.
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this by the method name "open" given to setUrlHandler, so it must
    // stay a slot that takes a QUrl.
    void open(const QUrl &url) { opened.append(url); }
};

}  // namespace

// Each test works on mWindow, which init rebuilds, and cleanup destroys after every test function
// and every data row.
class TestPictureButtons : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void looksFollowTheMouse_data();
    void looksFollowTheMouse();
    void hotControlsShowTheHandPointer();
    void hotspotsOpenTheirPages_data();
    void hotspotsOpenTheirPages();
    void helpOpensTheChosenServicesPage();
    void pageWithoutABrowserIsNamedOnTheStatusLine();
    void aboutBoxShowsItsEightLines();
    void controlsHaveAccessibleNames();
    void pressActionDoesWhatAClickDoes_data();
    void pressActionDoesWhatAClickDoes();
    void speakerReadsTheInputOnTheSoundDevice();
    void accessibleTreeLeavesOutTheHiddenPictures();
    void statusBarReadsTheStatusLine();
    void aToggleShowsAndSaysWhetherItIsOn();

private:
    // "background" stands for the window itself, and every other name is looked up as a child
    // control of the window.
    QWidget *target(const QString &name) const {
        return name == u"background"_s ? mWindow.get() : Control(mWindow.get(), name);
    }
    // A control is hit four pixels inside its top-left corner. The background point (400, 90) is
    // in window coordinates and must stay clear of every control.
    QPoint place(const QString &name) const {
        return name == u"background"_s ? QPoint(400, 90) : QPoint(4, 4);
    }
    void perform(const QString &step);
    QString look(const QString &button) const;

    // Kept as a pointer so that init can give each test a new, empty directory.
    std::unique_ptr<QTemporaryDir> mConfigHome;  // a toggle's state goes to its settings file
    // Reset in cleanup so that hover flags, pictures and toggles never carry over from one row to
    // the next.
    std::unique_ptr<frmMain> mWindow;
};

void TestPictureButtons::init() {
    mConfigHome = std::make_unique<QTemporaryDir>();
    // Set before frmMain is constructed, so that the settings the window uses are in the fresh
    // directory.
    qputenv(user_homes::kSettingsHome, mConfigHome->path().toUtf8());
    mWindow = std::make_unique<frmMain>(ServiceChain{stand_in::Classic(u"http://127.0.0.1:9"_s)});
    mWindow->show();
    // Mouse events sent before the window is exposed would not reach its widgets.
    QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
    // Every row starts with the pointer on a blank place: a move to where it already is
    // would deliver nothing.
    QTest::mouseMove(mWindow->windowHandle(), QPoint(330, 48));
}

void TestPictureButtons::cleanup() {
    mWindow.reset();
}

// A step is "move <control>", "press <control> <button>" or "release <control> <button>";
// "background" is a blank place of the window. The events go through the window, as the window
// system's do, so the widget under the pointer or the one holding the mouse receives them.
void TestPictureButtons::perform(const QString &step) {
    // words[1] is the control's name. A "move" step needs two words, while "press" and "release"
    // steps need a third word naming the button.
    const QStringList words = step.split(u' ');
    // For example, "move imgMin" maps imgMin's point (4, 4) into the window's coordinates, and
    // "move background" maps (400, 90) from the window onto itself.
    const QPoint at = target(words[1])->mapTo(mWindow.get(), place(words[1]));
    QWindow *window = mWindow->windowHandle();
    if (words[0] == u"move"_s) {
        QTest::mouseMove(window, at);
        return;
    }
    // Any word other than "left" or "right" means the middle button.
    const Qt::MouseButton button = words[2] == u"left"_s    ? Qt::LeftButton
                                   : words[2] == u"right"_s ? Qt::RightButton
                                                            : Qt::MiddleButton;
    if (words[0] == u"press"_s) {
        QTest::mousePress(window, button, {}, at);
    } else {
        QTest::mouseRelease(window, button, {}, at);
    }
}

// "1", "2" or "3" for the picture of the button's holder of that number, "-" for none.
QString TestPictureButtons::look(const QString &button) const {
    // A shown picture counts as a holder's when the pixmaps share a cache key, meaning it is a
    // copy of that holder's pixmap. For example, imgClose showing a copy of imgClose2's pixmap
    // gives "2".
    const QPixmap shown = Control<ImageControl>(mWindow.get(), button)->pixmap();
    if (shown.isNull()) {
        return u"-"_s;
    }
    // The holders are named after the button with the number appended, for example imgJa2Ch1 to
    // imgJa2Ch3. A missing holder is skipped.
    for (const QString &state : {u"1"_s, u"2"_s, u"3"_s}) {
        if (auto *holder = mWindow->findChild<ImageControl *>(button + state);
            holder && holder->pixmap().cacheKey() == shown.cacheKey()) {
            return state;
        }
    }
    // A picture that matches no holder yields "?", so the row fails with a readable mismatch
    // rather than passing as a wrong number.
    return u"?"_s;
}

// Each row runs its steps on a fresh window whose pointer starts on a blank place. It then expects
// the looks of the four buttons and the window's hovering flag.
void TestPictureButtons::looksFollowTheMouse_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("looks");  // of imgJa2Ch, imgCh2Ja, imgMin, imgClose
    QTest::addColumn<bool>("hovering");
    const auto row = [](const char *name, QStringList steps, QStringList looks, bool hovering) {
        QTest::newRow(name) << steps << looks << hovering;
    };
    // At the start imgMin and imgClose show no picture at all, while the two arrow buttons show
    // their first picture.
    row("at start", {}, {u"1"_s, u"1"_s, u"-"_s, u"-"_s}, false);
    row("hover", {u"move imgJa2Ch"_s}, {u"2"_s, u"1"_s, u"-"_s, u"-"_s}, true);
    row("hover, then background", {u"move imgJa2Ch"_s, u"move background"_s},
        {u"1"_s, u"1"_s, u"-"_s, u"-"_s}, false);
    // Moving from imgMin onto imgClose leaves both showing their second picture until a move onto
    // the background resets all four buttons, as the next row shows.
    row("two hovers, one reset", {u"move imgMin"_s, u"move imgClose"_s},
        {u"1"_s, u"1"_s, u"2"_s, u"2"_s}, true);
    row("reset restores all four", {u"move imgMin"_s, u"move imgClose"_s, u"move background"_s},
        {u"1"_s, u"1"_s, u"-"_s, u"-"_s}, false);
    // Moving onto the check box, a text box, the status line or a hotspot keeps the last hovered
    // button lit and the flag set. Only a move onto the background clears them.
    row("straight onto the check box", {u"move imgCh2Ja"_s, u"move chkTop"_s},
        {u"1"_s, u"2"_s, u"-"_s, u"-"_s}, true);
    row("straight onto a text box", {u"move imgJa2Ch"_s, u"move txtTop"_s},
        {u"2"_s, u"1"_s, u"-"_s, u"-"_s}, true);
    row("straight onto the status line", {u"move imgJa2Ch"_s, u"move rtbMsg"_s},
        {u"2"_s, u"1"_s, u"-"_s, u"-"_s}, true);
    row("straight onto a hotspot", {u"move imgClose"_s, u"move Image6"_s},
        {u"1"_s, u"1"_s, u"-"_s, u"2"_s}, true);
    // Hotspots light no button and do not set the hovering flag.
    row("hotspot leaves the flag alone", {u"move Image5"_s, u"move Image7"_s},
        {u"1"_s, u"1"_s, u"-"_s, u"-"_s}, false);
    row("press", {u"move imgJa2Ch"_s, u"press imgJa2Ch left"_s}, {u"3"_s, u"1"_s, u"-"_s, u"-"_s},
        true);
    // When a pressed button loses the pointer it goes back to its hover picture, "2", not to its
    // normal one.
    row("press, then move outside",
        {u"move imgJa2Ch"_s, u"press imgJa2Ch left"_s, u"move background"_s},
        {u"2"_s, u"1"_s, u"-"_s, u"-"_s}, true);
    row("release shows normal at once",
        {u"move imgCh2Ja"_s, u"press imgCh2Ja left"_s, u"release imgCh2Ja left"_s},
        {u"1"_s, u"1"_s, u"-"_s, u"-"_s}, true);
    // The right button shows the pressed picture too. The middle button shows nothing different
    // once it is released.
    row("right button", {u"move imgCh2Ja"_s, u"press imgCh2Ja right"_s},
        {u"1"_s, u"3"_s, u"-"_s, u"-"_s}, true);
    row("right button released",
        {u"move imgCh2Ja"_s, u"press imgCh2Ja right"_s, u"release imgCh2Ja right"_s},
        {u"1"_s, u"1"_s, u"-"_s, u"-"_s}, true);
    row("middle button",
        {u"move imgJa2Ch"_s, u"press imgJa2Ch middle"_s, u"release imgJa2Ch middle"_s},
        {u"1"_s, u"1"_s, u"-"_s, u"-"_s}, true);
    row("minimise released", {u"move imgMin"_s, u"press imgMin right"_s, u"release imgMin right"_s},
        {u"1"_s, u"1"_s, u"-"_s, u"-"_s}, true);
    row("close pressed", {u"move imgClose"_s, u"press imgClose left"_s},
        {u"1"_s, u"1"_s, u"-"_s, u"3"_s}, true);
    // After a release outside imgClose, the button keeps showing "2". The next row shows that only
    // a later move onto the background clears it, even after passing over a hotspot.
    row("close released outside keeps its picture",
        {u"move imgClose"_s, u"press imgClose left"_s, u"release background left"_s},
        {u"1"_s, u"1"_s, u"-"_s, u"2"_s}, true);
    row("until the next background move",
        {u"move imgClose"_s, u"press imgClose left"_s, u"release background left"_s,
         u"move Image5"_s, u"move background"_s},
        {u"1"_s, u"1"_s, u"-"_s, u"-"_s}, false);
}

void TestPictureButtons::looksFollowTheMouse() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, looks);
    QFETCH(bool, hovering);
    // Each step runs in order on the window from init.
    for (const QString &step : steps) {
        perform(step);
    }
    QStringList seen;
    for (const QString &button : kButtons) {
        seen.append(look(button));
    }
    QCOMPARE(seen, looks);
    QCOMPARE(mWindow->hovering(), hovering);
    // The window must stay shown after every row, including the rows that press and release imgMin
    // or imgClose.
    QVERIFY(mWindow->isVisible());
}

void TestPictureButtons::hotControlsShowTheHandPointer() {
    // Concatenating the three lists checks all thirteen hot controls.
    for (const QString &name : kButtons + kHotspots + kSpeakers) {
        QCOMPARE(Control(mWindow.get(), name)->cursor().shape(), Qt::PointingHandCursor);
    }
    // The window and the check box keep the arrow, so the hand pointer belongs to each hot control
    // and is not set for the whole window.
    QCOMPARE(mWindow->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(Control(mWindow.get(), u"chkTop"_s)->cursor().shape(), Qt::ArrowCursor);
}

void TestPictureButtons::hotspotsOpenTheirPages_data() {
    QTest::addColumn<QString>("hotspot");
    QTest::addColumn<QUrl>("page");
    QTest::newRow("help") << u"Image5"_s << QUrl(u"http://127.0.0.1:9/world/jiantizi/"_s);
    // The maker hotspot opens the maker home page constant, unchanged.
    QTest::newRow("maker") << u"Image7"_s << QUrl(QString::fromUtf16(maker::kHomePage));
}

void TestPictureButtons::hotspotsOpenTheirPages() {
    QFETCH(QString, hotspot);
    QFETCH(QUrl, page);
    UrlCatcher browser;
    // The handler is removed before the comparison, so a failing QCOMPARE cannot leave it pointing
    // at the local browser object after it is destroyed.
    QDesktopServices::setUrlHandler(u"http"_s, &browser, "open");
    Click(mWindow.get(), hotspot);
    QDesktopServices::unsetUrlHandler(u"http"_s);
    QCOMPARE(browser.opened, QList<QUrl>{page});
    // Clicking a hotspot must leave the hovering flag clear.
    QVERIFY(!mWindow->hovering());
}

void TestPictureButtons::helpOpensTheChosenServicesPage() {
    // This uses its own window, with a service chosen by name whose base is an https address. The
    // help hotspot then opens that base with the query "?sl=ja&tl=zh-CN".
    frmMain window({stand_in::Choice(u"google"_s, u"https://translate.example:8443"_s)});
    window.show();
    UrlCatcher browser;
    // The handler is installed for https because that is the scheme of this service's base.
    QDesktopServices::setUrlHandler(u"https"_s, &browser, "open");
    Click(&window, u"Image5"_s);
    QDesktopServices::unsetUrlHandler(u"https"_s);
    QCOMPARE(browser.opened,
             QList<QUrl>{QUrl(u"https://translate.example:8443/?sl=ja&tl=zh-CN"_s)});
}

// Qt looks for a browser on PATH (xdg-open, then a few by name) and in DEFAULT_BROWSER and
// BROWSER: with none there, QDesktopServices::openUrl gives up, and the status line names the
// page to open by hand.
void TestPictureButtons::pageWithoutABrowserIsNamedOnTheStatusLine() {
#ifdef Q_OS_WIN
    QSKIP("Windows opens a page through its shell, which no PATH takes away");
#endif
    // An empty directory used as PATH leaves no browser program to be found.
    const QTemporaryDir empty;
    // PATH points at the empty directory, and the two browser variables are set to empty values.
    const std::pair<const char *, QByteArray> emptied[] = {
        {"PATH", empty.path().toUtf8()}, {"BROWSER", {}}, {"DEFAULT_BROWSER", {}}};
    QList<QByteArray> before;
    for (const auto &[name, value] : emptied) {
        // The old values are saved in the same order as the list, so that the restore loop can
        // pair them back up by index.
        before.append(qgetenv(name));
        qputenv(name, value);
    }
    Click(mWindow.get(), u"Image5"_s);
    // The environment is restored before the comparison, so a failure does not leave the rest of
    // the run without PATH.
    for (qsizetype i = 0; i < before.size(); ++i) {
        qputenv(emptied[i].first, before[i]);
    }
    // The status line gives the error and then the full address, so the user can open it by hand.
    QCOMPARE(
        Control<StatusLine>(mWindow.get(), u"rtbMsg"_s)->line(),
        u"错误:没有可以打开网页的浏览器，请在浏览器中打开 http://127.0.0.1:9/world/jiantizi/"_s);
}

void TestPictureButtons::aboutBoxShowsItsEightLines() {
    // AnswerModalBox runs the click, then captures and answers the modal box it brings up, so the
    // test does not block.
    const ModalBox about = AnswerModalBox([this] { Click(mWindow.get(), u"Image6"_s); });
    QCOMPARE(about.title, u"Quorvane"_s);
    QCOMPARE(about.icon, QMessageBox::Information);
    QCOMPARE(about.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The lines are separated by CR LF. Splitting yields eight pieces, with blank lines at indexes
    // 1 and 6.
    const QStringList lines = about.text.split(u"\r\n"_s);
    QCOMPARE(lines.size(), 8);
    // The name and the version are joined with no space between them.
    QCOMPARE(lines[0], u"Quorvanev1.0"_s);
    QCOMPARE(lines[1], QString());
    QCOMPARE(lines[2], u"作者:"_s + QString::fromUtf16(maker::kAuthor));
    QCOMPARE(lines[3], u"邮箱:"_s + QString::fromUtf16(maker::kEmail));
    QCOMPARE(lines[4], u"QQ:"_s + QString::fromUtf16(maker::kQQ));
    QCOMPARE(lines[5], QString::fromUtf16(maker::kHomePage));
    QCOMPARE(lines[6], QString());
    QCOMPARE(lines[7], u"2010-11-11"_s);
}

void TestPictureButtons::controlsHaveAccessibleNames() {
    QSet<QString> names;
    for (const QString &name : kButtons + kHotspots + kSpeakers) {
        const QWidget *widget = Control(mWindow.get(), name);
        // qPrintable(name) puts the control's name in the failure message.
        QVERIFY2(!widget->accessibleDescription().isEmpty(), qPrintable(name));
        names.insert(widget->accessibleName());
    }
    // Thirteen controls give thirteen names only if no two names are alike, because a duplicate
    // collapses in the set.
    QCOMPARE(names.size(), kButtons.size() + kHotspots.size() + kSpeakers.size());
    // An empty name would also count as a distinct entry, so it is ruled out separately.
    QVERIFY(!names.contains(QString()));
}

// Each row gives a control, the accessible role it must report, and the effect a press must have.
void TestPictureButtons::pressActionDoesWhatAClickDoes_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QAccessible::Role>("role");
    // "status <text>", "minimised", "closed", "checked", "box <title>", "dialog <title>",
    // "window <title>" or "opens <address>"
    QTest::addColumn<QString>("effect");
    // With both text boxes empty, translating in either direction and comparing all report this
    // error.
    const QString emptyInput = u"status 错误:要翻译内容不能为空"_s;
    QTest::newRow("日 -> 中") << u"imgJa2Ch"_s << QAccessible::PushButton << emptyInput;
    QTest::newRow("中 -> 日") << u"imgCh2Ja"_s << QAccessible::PushButton << emptyInput;
    QTest::newRow("minimise") << u"imgMin"_s << QAccessible::PushButton << u"minimised"_s;
    QTest::newRow("close") << u"imgClose"_s << QAccessible::PushButton << u"closed"_s;
    QTest::newRow("about") << u"Image6"_s << QAccessible::PushButton << u"box Quorvane"_s;
    QTest::newRow("services") << u"imgServices"_s << QAccessible::PushButton
                              << u"dialog 翻译服务"_s;
    QTest::newRow("compare") << u"imgCompare"_s << QAccessible::PushButton << emptyInput;
    QTest::newRow("history") << u"imgHistory"_s << QAccessible::PushButton
                             << u"window 翻译历史 - Quorvane"_s;
    // The readings hotspot is a check box, and pressing it must leave it checked.
    QTest::newRow("readings") << u"imgReadings"_s << QAccessible::CheckBox << u"checked"_s;
    QTest::newRow("help") << u"Image5"_s << QAccessible::Link
                          << u"opens http://127.0.0.1:9/world/jiantizi/"_s;
    QTest::newRow("maker") << u"Image7"_s << QAccessible::Link
                           << u"opens "_s + QString::fromUtf16(maker::kHomePage);
    // With empty boxes, both speakers report that there is nothing to read.
    const QString nothingToRead = u"status 错误:没有可以朗读的文字。"_s;
    QTest::newRow("朗读原文") << u"imgReadInput"_s << QAccessible::PushButton << nothingToRead;
    QTest::newRow("朗读译文") << u"imgReadOutput"_s << QAccessible::PushButton << nothingToRead;
}

// The input box read in its language, through the window's sound device: there is none here. A
// Windows without a Japanese voice (Wine has none) stops before, at what to add.
void TestPictureButtons::speakerReadsTheInputOnTheSoundDevice() {
    // The voice is looked up here first, because the expected error depends on whether a Japanese
    // voice exists.
    const VoiceOrProblem voice = VoiceFor(TextLanguage::Japanese);
    Control<QTextEdit>(mWindow.get(), u"txtTop"_s)->setPlainText(u"猫がいる。"_s);
    Click(mWindow.get(), u"imgReadInput"_s);
    // QTRY_COMPARE waits for the message. With a voice, reading stops at the missing sound device;
    // without one, the status line shows the voice's own problem text.
    QTRY_COMPARE(Control<StatusLine>(mWindow.get(), u"rtbMsg"_s)->line(),
                 u"错误:"_s + (voice.voice ? u"找不到声音设备，无法播放朗读。"_s : voice.problem));
}

// A screen reader presses the control through its one action; the window does what a left
// click does, from the event loop.
void TestPictureButtons::pressActionDoesWhatAClickDoes() {
    QFETCH(QString, control);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, effect);
    QWidget *widget = Control(mWindow.get(), control);
    // The control's own accessible interface must report the same name and description as the
    // widget's accessible properties.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), role);
    QCOMPARE(accessible->text(QAccessible::Name), widget->accessibleName());
    QCOMPARE(accessible->text(QAccessible::Description), widget->accessibleDescription());
    QAccessibleActionInterface *actions = accessible->actionInterface();
    QVERIFY(actions);
    // The press action must be the only action offered.
    QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});

    UrlCatcher browser;
    // The http handler catches the pages that the help and maker rows open.
    QDesktopServices::setUrlHandler(u"http"_s, &browser, "open");
    // The press runs inside AnswerModalBox so the about row's modal box gets answered. qWait(200)
    // lets the event loop carry out the click, which the window performs from the event loop.
    const ModalBox box = AnswerModalBox([actions] {
        actions->doAction(QAccessibleActionInterface::pressAction());
        QTest::qWait(200);
    });
    QDesktopServices::unsetUrlHandler(u"http"_s);
    // The effect splits at its first space. For example, "window 翻译历史 - Quorvane" gives the kind
    // "window" and the detail "翻译历史 - Quorvane", with its inner spaces kept.
    const QString what = effect.section(u' ', 0, 0);
    const QString detail = effect.section(u' ', 1);
    if (what == u"status"_s) {
        QCOMPARE(Control<QTextEdit>(mWindow.get(), u"rtbMsg"_s)->toPlainText(), detail);
    } else if (what == u"minimised"_s) {
        // QTRY_VERIFY waits, because the window system may report minimising later.
        QTRY_VERIFY(mWindow->isMinimized());
    } else if (what == u"closed"_s) {
        QVERIFY(!mWindow->isVisible());
    } else if (what == u"checked"_s) {
        QVERIFY(accessible->state().checked);
    } else if (what == u"box"_s) {
        QCOMPARE(box.title, detail);
    } else if (what == u"dialog"_s) {
        // The services dialog must be modal and owned by the main window. It is closed so that it
        // cannot hold up later tests.
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), detail);
        QCOMPARE(dialog->parentWidget(), mWindow.get());
        dialog->close();
    } else if (what == u"window"_s) {
        // The history window is the active window, owned by the main window, and is closed
        // afterwards.
        QWidget *window = QApplication::activeWindow();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), detail);
        QCOMPARE(window->parentWidget(), mWindow.get());
        window->close();
    } else {
        // The remaining kind, "opens", expects exactly one caught address.
        QCOMPARE(browser.opened, QList<QUrl>{QUrl(detail)});
    }
}

void TestPictureButtons::accessibleTreeLeavesOutTheHiddenPictures() {
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(mWindow.get());
    QCOMPARE(window->role(), QAccessible::Window);
    QStringList controls;
    // Each child's index and its indexOfChild must agree, and every child must have a name.
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface *child = window->child(i);
        QCOMPARE(window->indexOfChild(child), i);
        QVERIFY2(!child->text(QAccessible::Name).isEmpty(),
                 qPrintable(child->object()->objectName()));
        controls.append(child->object()->objectName());
    }
    // Exactly these fifteen controls, in this order. The numbered holder pictures and the speakers
    // are not children of the window's accessible interface.
    QCOMPARE(controls, (QStringList{u"txtTop"_s, u"txtDown"_s, u"rtbMsg"_s, u"chkTop"_s,
                                    u"imgJa2Ch"_s, u"imgCh2Ja"_s, u"imgMin"_s, u"imgClose"_s,
                                    u"imgServices"_s, u"imgCompare"_s, u"imgHistory"_s,
                                    u"imgReadings"_s, u"Image5"_s, u"Image6"_s, u"Image7"_s}));
}

// The status line is a status bar whose name and text are the line. That each change reaches the
// screen reader is checked over AT-SPI: the offscreen platform drops accessibility events.
void TestPictureButtons::statusBarReadsTheStatusLine() {
    // The status line is reached as a QTextEdit, both for its accessible interface and for its
    // plain text.
    auto *line = Control<QTextEdit>(mWindow.get(), u"rtbMsg"_s);
    QAccessibleInterface *status = QAccessible::queryAccessibleInterface(line);
    QCOMPARE(status->role(), QAccessible::StatusBar);
    // It has no children, so its name and text come from the status bar itself.
    QCOMPARE(status->childCount(), 0);
    QAccessibleTextInterface *text = status->textInterface();
    QVERIFY(text);
    // The first pass expects the starting text without a click. The second clicks imgJa2Ch with an
    // empty input, which writes the error. No click happens if the line already shows the expected
    // text.
    for (const QString &expected : {u"状态:就绪"_s, u"错误:要翻译内容不能为空"_s}) {
        if (expected != line->toPlainText()) {
            Click(mWindow.get(), u"imgJa2Ch"_s);
        }
        QCOMPARE(status->text(QAccessible::Name), expected);
        // The whole text, as read through the text interface, must also be the line.
        QCOMPARE(text->text(0, text->characterCount()), expected);
    }
}

// A frame round the hotspot while on; to a screen reader, a check box that says whether it is.
void TestPictureButtons::aToggleShowsAndSaysWhetherItIsOn() {
    // This is a 33×17 control on the window, built with the CheckBox role so that it acts as a
    // toggle.
    ImageControl toggle(u"toggle"_s, QRect(0, 0, 33, 17), mWindow.get(), QAccessible::CheckBox);
    toggle.show();
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&toggle);
    QCOMPARE(accessible->role(), QAccessible::CheckBox);
    QVERIFY(accessible->state().checkable);
    // The off image is grabbed before checking, to compare against later.
    const QImage off = toggle.grab().toImage();
    toggle.setChecked(true);
    QVERIFY(accessible->state().checked);
    const QImage on = toggle.grab().toImage();
    // The points (16, 0) and (0, 8) are the middles of the top and left edges, where the frame is
    // drawn. The centre (16, 8) must not change.
    QVERIFY(on.pixelColor(16, 0) != off.pixelColor(16, 0));
    QVERIFY(on.pixelColor(0, 8) != off.pixelColor(0, 8));
    QCOMPARE(on.pixelColor(16, 8), off.pixelColor(16, 8));
    toggle.setChecked(false);
    QVERIFY(!accessible->state().checked);
    // Unchecking must restore the exact off image, pixel for pixel.
    QCOMPARE(toggle.grab().toImage(), off);
}

// QTEST_MAIN creates the application object that the window and its widgets need.
QTEST_MAIN(TestPictureButtons)
#include "tst_picturebuttons.moc"
