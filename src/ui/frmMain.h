#pragma once

#include <QAccessible>
#include <QPixmap>
#include <QPoint>
#include <optional>

#include "app/TranslateCommand.h"
#include "common/WindowRequest.h"
#include "config/Configuration.h"
#include "readings/Annotator.h"
#include "translation/TranslateRequest.h"
#include "ui/BoxReadings.h"
#include "ui/WindowAccessibility.h"

class QCheckBox;

namespace quorvane {

class ImageControl;
class OutsideRequests;
class PictureButtonLooks;
class RubyTextBox;
class StatusLine;
class SoundSink;
class WindowBoxes;
class WindowComparison;
class WindowHistory;
class WindowReading;
class WindowServices;
struct SkinImages;

// The program's only window: an 800 x 576 skin without a system frame. It lays out its controls,
// keeps its frame (shape, drag, keep-on-top, minimise, close), shows the translate command's
// results, and handles its controls' clicks.
class frmMain : public SkinnedWindow {
    Q_OBJECT

public:
    // `annotate` gives the readings shown over the boxes.
    explicit frmMain(const ServiceChain &chain, CommandSettings settings = {},
                     const BoxReadings::Annotator &annotate = Annotate, QWidget *parent = nullptr);
    ~frmMain() override;

    const TranslateCommand &translateCommand() const { return *mTranslate; }
    // Puts `text` into the input box in place of what was there and translates it in the
    // direction that Ctrl+Return would choose, in place of a translation in progress.
    void TranslateText(const QString &text);
    // What reaches the window from outside it.
    RequestedWindow &requests();
    // Shows the window and the services dialog over it.
    void ChooseServices();
    // The services the window translates through.
    WindowServices &services() { return *mServices; }
    // Compares the input box's text, in the direction that Ctrl+Return would choose, through
    // every service of the window's chain, in the comparison window beside this one.
    void CompareServices();
    // Shows the history window, raised.
    void OpenHistory();
    // Holds the saved key for the selection across the desktop, where the platform lets the
    // window hold one, and the keys that the services dialog keeps after it.
    void HoldSelectionHotkey();
    // Says once in the status line what the settings file had that was passed over.
    void ReportSettingsProblem(const QString &problem);

    // A picture button has shown its hover look since the last window-wide reset.
    bool hovering() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void BackgroundHovered() override;
    void closeEvent(QCloseEvent *event) override;

private:
    // A picture control: where it stands, what a screen reader calls it, and its click handler.
    struct PictureControl {
        ImageControl *frmMain::*control;
        const char16_t *name;
        QRect place;
        QAccessible::Role role;
        const char16_t *accessibleName;
        const char16_t *description;
        void (frmMain::*click)();
    };
    static const PictureControl kPictureControls[];

    void CreateControls();
    void CreatePictureControls();

    void Form_Load(SkinImages skin);
    void Form_MouseDown(QMouseEvent *event);
    void Form_MouseMove();
    void Form_Unload();
    void chkTop_Click();
    void imgJa2Ch_Click();
    void imgCh2Ja_Click();
    void imgMin_Click();
    void imgClose_Click();
    void Image5_Click();
    void Image6_Click();
    void Image7_Click();
    void imgReadings_Click();
    void Translate(TranslateDirection direction);

    RubyTextBox *txtTop = nullptr;
    RubyTextBox *txtDown = nullptr;
    StatusLine *rtbMsg = nullptr;
    QCheckBox *chkTop = nullptr;
    ImageControl *imgJa2Ch = nullptr;
    ImageControl *imgCh2Ja = nullptr;
    ImageControl *imgMin = nullptr;
    ImageControl *imgClose = nullptr;
    ImageControl *Image5 = nullptr;
    ImageControl *Image6 = nullptr;
    ImageControl *Image7 = nullptr;
    ImageControl *imgServices = nullptr;
    ImageControl *imgCompare = nullptr;
    ImageControl *imgHistory = nullptr;
    ImageControl *imgReadings = nullptr;
    PictureButtonLooks *mLooks = nullptr;

    std::unique_ptr<WindowBoxes> mBoxes;
    std::unique_ptr<TranslateCommand> mTranslate;
    WindowServices *mServices = nullptr;
    WindowComparison *mComparison = nullptr;
    WindowHistory *mHistory = nullptr;
    OutsideRequests *mOutside = nullptr;
    // 朗读: the sound device, and the boxes' readings into it, which go first.
    std::unique_ptr<SoundSink> mSound;
    std::unique_ptr<WindowReading> mReading;
};

}  // namespace quorvane
