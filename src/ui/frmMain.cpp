/*
 * Builds the frameless skinned main window and wires its parts. The text boxes, status line and
 * check box come first, then the picture controls from kPictureControls, then WindowBoxes,
 * WindowHistory, TranslateCommand, WindowServices, WindowComparison and WindowReading, each taking
 * references to parts made before it. The skin decodes alongside and is waited for only when the
 * picture-button looks and the window's shape need it. Every translation passes through Translate,
 * which sets the boxes' languages before the command runs, and closing abandons the command and
 * quits the application.
 */
#include "ui/frmMain.h"

#include <QAccessible>
#include <QApplication>
#include <QBitmap>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QShortcut>
#include <QTextEdit>
#include <QUrl>

#include "ui/BrowserPages.h"
#include "ui/ImageControl.h"
#include "ui/InputFocusRules.h"
#include "ui/MakerInfo.h"
#include "ui/MessageBoxes.h"
#include "ui/OutsideRequests.h"
#include "ui/PictureButtonLooks.h"
#include "ui/RubyTextBox.h"
#include "ui/RuntimeErrorBox.h"
#include "ui/SkinPictures.h"
#include "ui/StatusLine.h"
#include "ui/WindowBoxes.h"
#include "ui/WindowComparison.h"
#include "ui/WindowFont.h"
#include "ui/WindowHistory.h"
#include "ui/WindowReading.h"
#include "ui/WindowServices.h"
#include "voice/playback/SpeakerSink.h"

namespace quorvane {

namespace {

using namespace Qt::StringLiterals;

// The window cannot be resized; every rectangle below is an absolute pixel place within this size.
constexpr QSize kClientSize(800, 576);
const QColor kStatusGround(184, 219, 250);

// Plain text only, and Tab moves the focus instead of typing a tab.
RubyTextBox *CreateTextBox(const QString &name, QRect geometry, QWidget *parent) {
    auto *box = new RubyTextBox(parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    box->setAcceptRichText(false);
    box->setTabChangesFocus(true);
    return box;
}

void SetGround(QWidget *widget, QPalette::ColorRole role, const QColor &colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

void Describe(QWidget *widget, const QString &name, const QString &description) {
    widget->setAccessibleName(name);
    widget->setAccessibleDescription(description);
}

}  // namespace

// Each row gives the member it fills, the object name, place, accessible role, name and
// description, and the handler its click calls. imgReadings is announced as a check box, Image5
// and Image7 as links.
const frmMain::PictureControl frmMain::kPictureControls[] = {
    {&frmMain::imgJa2Ch,
     u"imgJa2Ch",
     {24, 96, 90, 25},
     QAccessible::PushButton,
     u"日 -> 中",
     u"把原文从日文翻译成中文",
     &frmMain::imgJa2Ch_Click},
    {&frmMain::imgCh2Ja,
     u"imgCh2Ja",
     {128, 96, 90, 25},
     QAccessible::PushButton,
     u"中 -> 日",
     u"把原文从中文翻译成日文",
     &frmMain::imgCh2Ja_Click},
    {&frmMain::imgMin,
     u"imgMin",
     {695, 0, 30, 17},
     QAccessible::PushButton,
     u"最小化",
     u"把窗口最小化到任务栏",
     &frmMain::imgMin_Click},
    {&frmMain::imgClose,
     u"imgClose",
     {754, 0, 33, 17},
     QAccessible::PushButton,
     u"关闭",
     u"关闭窗口并退出程序",
     &frmMain::imgClose_Click},
    {&frmMain::imgServices,
     u"imgServices",
     {468, 2, 33, 17},
     QAccessible::PushButton,
     u"翻译服务",
     u"选择和设置翻译服务",
     &frmMain::ChooseServices},
    {&frmMain::imgCompare,
     u"imgCompare",
     {505, 2, 33, 17},
     QAccessible::PushButton,
     u"对比翻译",
     u"用每个翻译服务翻译原文，并排对比译文",
     &frmMain::CompareServices},
    {&frmMain::imgHistory,
     u"imgHistory",
     {542, 2, 33, 17},
     QAccessible::PushButton,
     u"翻译历史",
     u"查看和搜索翻译过的文字 (Ctrl+H)",
     &frmMain::OpenHistory},
    {&frmMain::imgReadings,
     u"imgReadings",
     {579, 2, 33, 17},
     QAccessible::CheckBox,
     u"显示读音",
     u"在原文和译文的字上方显示读音：日文标假名，中文标拼音",
     &frmMain::imgReadings_Click},
    {&frmMain::Image5,
     u"Image5",
     {616, 2, 33, 17},
     QAccessible::Link,
     u"帮助",
     u"在浏览器中打开翻译服务的网页",
     &frmMain::Image5_Click},
    {&frmMain::Image6,
     u"Image6",
     {656, 2, 25, 17},
     QAccessible::PushButton,
     u"关于",
     u"显示关于本程序的信息",
     &frmMain::Image6_Click},
    {&frmMain::Image7,
     u"Image7",
     {24, 24, 257, 57},
     QAccessible::Link,
     u"主页",
     u"在浏览器中打开作者的主页",
     &frmMain::Image7_Click},
};

frmMain::frmMain(const ServiceChain &chain, CommandSettings settings,
                 const BoxReadings::Annotator &annotate, QWidget *parent)
    : SkinnedWindow(parent, Qt::Window | Qt::FramelessWindowHint) {
    // The skin decodes on a thread of its own while the window finds its font and builds its
    // controls.
    std::future<SkinImages> decoding = DecodeSkin(devicePixelRatioF());
    InstallWindowAccessibility();
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quorvane"));
    setFixedSize(kClientSize);
    setFont(WindowFont());
    setMouseTracking(true);
    // The background picture covers every pixel: no fill with the palette's colour beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    CreateControls();
    CreatePictureControls();
    // Needs txtTop, txtDown and rtbMsg from CreateControls, so it comes after them.
    mBoxes = std::make_unique<WindowBoxes>(*txtTop, *txtDown, *rtbMsg, *this, annotate);
    // The check control starts in the state the settings kept.
    imgReadings->setChecked(mBoxes->ShowReadingsAsKept());
    mHistory = new WindowHistory(*mBoxes, *rtbMsg, *this);
    // The command's settings get the history's keeper, so the command must be made after the
    // history.
    settings.history = &mHistory->keeper();
    mTranslate = std::make_unique<TranslateCommand>(*mBoxes, chain, std::move(settings));
    mServices = new WindowServices(*mTranslate, *rtbMsg, *this);
    mComparison =
        new WindowComparison(*mTranslate, *mBoxes, mHistory->keeper(), *this, txtTop->y());
    mSound = std::make_unique<SpeakerSink>();
    // The input always has a language and is wrapped as one; the output's may be none before a
    // translation. Both functions ask mBoxes at each reading.
    mReading = std::make_unique<WindowReading>(
        *txtTop, [this] { return std::optional(mBoxes->inputLanguage()); }, *txtDown,
        [this] { return mBoxes->outputLanguage(); }, *rtbMsg, *mSound, *this,
        mTranslate->environment());
    // Blocks until the skin is decoded; the looks and the window's shape need its pictures.
    SkinImages skin = decoding.get();
    mLooks = new PictureButtonLooks(*this, imgJa2Ch, imgCh2Ja, imgMin, imgClose, skin.looks);
    mOutside = new OutsideRequests(*this, *rtbMsg);
    connect(mServices, &WindowServices::selectionHotkeyChanged, mOutside,
            &OutsideRequests::HoldSelectionHotkey);
    Form_Load(std::move(skin));
}

frmMain::~frmMain() = default;

void frmMain::CreateControls() {
    txtTop = CreateTextBox(QStringLiteral("txtTop"), QRect(8, 128, 785, 177), this);
    txtDown = CreateTextBox(QStringLiteral("txtDown"), QRect(8, 312, 785, 257), this);
    Describe(txtTop, QStringLiteral("原文"), QStringLiteral("要翻译的文字"));
    Describe(txtDown, QStringLiteral("译文"), QStringLiteral("翻译的结果"));
    // Translates in the direction judged from the input's current text.
    new InputFocusRules(txtTop, [this] { Translate(DirectionOfText(mBoxes->inputText())); });
    connect(txtTop, &QTextEdit::textChanged, this, [this] {
        // The command hears of the edit first; then the boxes pick the input's language again.
        mTranslate->InputEdited();
        mBoxes->InputChanged();
    });
    connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, this,
            [this] { mTranslate->Cancel(); });
    // Ctrl+Shift+Enter compares, Ctrl+H opens the history and Ctrl+R toggles the readings, the
    // same handlers as their picture controls.
    connect(new QShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_Return, this), &QShortcut::activated, this,
            &frmMain::CompareServices);
    connect(new QShortcut(Qt::CTRL | Qt::Key_H, this), &QShortcut::activated, this,
            &frmMain::OpenHistory);
    connect(new QShortcut(Qt::CTRL | Qt::Key_R, this), &QShortcut::activated, this,
            &frmMain::imgReadings_Click);

    rtbMsg =
        new StatusLine(QStringLiteral("rtbMsg"), QRect(240, 104, 433, 17), kStatusGround, this);
    rtbMsg->setLine(QStringLiteral("状态:就绪"));

    chkTop = new QCheckBox(QStringLiteral("窗口置顶"), this);
    chkTop->setObjectName(QStringLiteral("chkTop"));
    chkTop->setGeometry(696, 104, 97, 15);
    chkTop->setAutoFillBackground(true);
    chkTop->setBackgroundRole(QPalette::Window);
    // The check box shares the status line's ground colour.
    SetGround(chkTop, QPalette::Window, kStatusGround);
    connect(chkTop, &QCheckBox::clicked, this, &frmMain::chkTop_Click);

    // Tab runs from the input to the output, then to the check box.
    setTabOrder(txtTop, txtDown);
    setTabOrder(txtDown, chkTop);
    txtTop->setFocus();
}

void frmMain::CreatePictureControls() {
    for (const PictureControl &row : kPictureControls) {
        auto *control = new ImageControl(QString::fromUtf16(row.name), row.place, this, row.role);
        Describe(control, QString::fromUtf16(row.accessibleName),
                 QString::fromUtf16(row.description));
        control->setCursor(Qt::PointingHandCursor);
        // The row's handler is connected by member pointer, and the new control is stored in the
        // member that the row names.
        connect(control, &ImageControl::clicked, this, row.click);
        this->*row.control = control;
    }
}

bool frmMain::hovering() const {
    return mLooks->hovering();
}

// Shaped by the background's pure-blue pixels.
void frmMain::Form_Load(SkinImages skin) {
    // The decoded picture becomes the pixmap in place, without a copy of its pixels.
    SetSkin(QPixmap::fromImage(std::move(skin.background)), QBitmap::fromImage(skin.shape));
    // Centred on the available area of the screen the window is on.
    move(screen()->availableGeometry().center() - rect().center());
}

void frmMain::mousePressEvent(QMouseEvent *event) {
    // Only presses on background pixels move the window; presses elsewhere start nothing here.
    if (IsOverBackground(event->position().toPoint())) {
        Form_MouseDown(event);
    }
}

// A left press on the background moves the window with the pointer until the button is released.
void frmMain::Form_MouseDown(QMouseEvent *event) {
    StartMove(event);
}

void frmMain::BackgroundHovered() {
    Form_MouseMove();
}

// The window-wide reset of the picture buttons.
void frmMain::Form_MouseMove() {
    // The pointer over the background puts every picture button back to its resting picture.
    mLooks->ResetAll();
}

void frmMain::closeEvent(QCloseEvent *event) {
    event->accept();
    Form_Unload();
}

// The program ends with its window, at once: the command suspended inside a nested event
// dispatch stops when it resumes, and the event loops all return. The automatic quit after the
// last window is only a posted request, which was seen to wait for the dispatcher's next wake.
void frmMain::Form_Unload() {
    mTranslate->Abandon();
    QCoreApplication::quit();
}

void frmMain::chkTop_Click() {
    // A partly checked state counts as on.
    KeepOnTop(chkTop->checkState() != Qt::Unchecked);
}

void frmMain::imgJa2Ch_Click() {
    Translate(TranslateDirection::Ja2Ch);
}

void frmMain::imgCh2Ja_Click() {
    Translate(TranslateDirection::Ch2Ja);
}

void frmMain::imgMin_Click() {
    showMinimized();
}

void frmMain::imgClose_Click() {
    close();
}

RequestedWindow &frmMain::requests() {
    return *mOutside;
}

void frmMain::TranslateText(const QString &text) {
    // Setting the text raises textChanged, so the command and the boxes hear of the edit before
    // the translation starts.
    txtTop->setPlainText(text);
    Translate(DirectionOfText(text));
}

// Every translation starts here, and its runtime errors end here. A press during a translation
// takes its place.
void frmMain::Translate(TranslateDirection direction) {
    // Before Run, so the input is drawn in the pressed direction's source language while the
    // command works.
    mBoxes->Pressed(direction);
    RunReportingErrors([this, direction] { mTranslate->Run(direction); });
}

void frmMain::Image5_Click() {
    // The help page is that of the first service in the command's chain.
    OpenInBrowser(QUrl(mTranslate->chain().front().HelpPage()), *rtbMsg);
}

// An empty input takes the translate command's path: its status line and flash.
void frmMain::CompareServices() {
    const QString text = mBoxes->inputText();
    const TranslateDirection direction = DirectionOfText(text);
    if (text.isEmpty()) {
        Translate(direction);
        return;
    }
    mComparison->Compare(text, direction);
}

void frmMain::ChooseServices() {
    // The window is shown and activated first, so the dialog opens over it.
    ShowActivated();
    mServices->Choose();
}

void frmMain::OpenHistory() {
    mHistory->Open();
}

void frmMain::HoldSelectionHotkey() {
    // The hotkey is read again from the settings each time.
    mOutside->HoldSelectionHotkey(ReadSelectionHotkey());
}

void frmMain::ReportSettingsProblem(const QString &problem) {
    rtbMsg->setLine(u"错误:"_s + problem);
}

// The readings go on or off, and stay so for the next start.
void frmMain::imgReadings_Click() {
    // The control's state is flipped here, so a click and Ctrl+R act alike; the new state is then
    // shown and kept.
    imgReadings->setChecked(!imgReadings->isChecked());
    mBoxes->KeepReadingsShown(imgReadings->isChecked());
}

void frmMain::Image6_Click() {
    ShowAboutBox(this);
}

void frmMain::Image7_Click() {
    OpenInBrowser(QUrl(QString::fromUtf16(maker::kHomePage)), *rtbMsg);
}

}  // namespace quorvane
