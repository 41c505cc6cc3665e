/*
 * Turns requests arriving from outside the main window into actions on it: window requests, a text
 * to translate, services to use from start, a selection hotkey, and reading text from a screen
 * area. The selection hotkey and the screen reader report back through signals wired in the
 * constructor, and both their paths end in TranslateGivenText, which shows the window and
 * translates; an empty text shows the window with a message in the status line instead. Problems
 * go to the status line, except a failed reading, which shows a warning box.
 */
#include "ui/OutsideRequests.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>

#include "platform/SelectionHotkey.h"
#include "ui/MessageBoxes.h"
#include "ui/ScreenArea.h"
#include "ui/StatusLine.h"
#include "ui/WindowServices.h"
#include "ui/frmMain.h"

namespace quorvane {

using namespace Qt::StringLiterals;

OutsideRequests::OutsideRequests(frmMain &window, StatusLine &status)
    : QObject(&window),
      mWindow(window),
      mStatus(status),
      mScreenArea(new ScreenAreaReader(TakeScreenPictures, this)),
      mHotkey(new SelectionHotkey(this)) {
    // The hotkey delivers the text it copied straight to the same path as a selection request.
    connect(mHotkey, &SelectionHotkey::selectionCopied, this, &OutsideRequests::TranslateSelected);
    connect(mScreenArea, &ScreenAreaReader::reading, this,
            [this] { mStatus.setLine(u"识别中 ..."_s); });
    connect(mScreenArea, &ScreenAreaReader::textRead, this, &OutsideRequests::TranslateReadText);
    // A window that waited to come up until the area was chosen comes up all the same.
    connect(mScreenArea, &ScreenAreaReader::cancelled, this, [this] {
        if (!mWindow.isVisible()) {
            mWindow.ShowActivated();
        }
    });
    // The window is shown first, so the warning box has a visible parent.
    connect(mScreenArea, &ScreenAreaReader::failed, this, [this](const QString &message) {
        mWindow.ShowActivated();
        ShowFailureBox(&mWindow, message, {});
    });
}

void OutsideRequests::Fulfil(WindowRequest request) {
    switch (request) {
        case WindowRequest::Show:
            mWindow.ShowActivated();
            break;
        case WindowRequest::TranslateSelection:
            TranslateSelection();
            break;
        case WindowRequest::TranslateScreenArea:
            TranslateScreenArea();
            break;
        case WindowRequest::ChooseServices:
            mWindow.ChooseServices();
            break;
    }
}

void OutsideRequests::TranslateGivenText(const QString &text) {
    mWindow.ShowActivated();
    mWindow.TranslateText(text);
}

void OutsideRequests::UseServicesFromStart(const QString &services) {
    mWindow.services().UseFromStart(services);
}

void OutsideRequests::HoldSelectionHotkey(const QString &keys) {
    // An empty problem means the keys are held; otherwise the problem is shown in the status line.
    if (const QString problem = mHotkey->Hold(QKeySequence::fromString(keys)); !problem.isEmpty()) {
        mStatus.setLine(u"错误:"_s + problem);
    }
}

void OutsideRequests::TranslateSelection() {
    const QClipboard *clipboard = QGuiApplication::clipboard();
    // Where the platform has a selection clipboard, the current selection is read from it;
    // elsewhere the ordinary clipboard is used.
    TranslateSelected(clipboard->text(clipboard->supportsSelection() ? QClipboard::Selection
                                                                     : QClipboard::Clipboard));
}

void OutsideRequests::TranslateSelected(const QString &selected) {
    // An empty selection still brings the window up, with a message instead of a translation.
    if (selected.isEmpty()) {
        mWindow.ShowActivated();
        mStatus.setLine(u"没有选中的文字"_s);
        return;
    }
    TranslateGivenText(selected);
}

void OutsideRequests::TranslateScreenArea() {
    // While a translation runs, a screen-area request is ignored without any message.
    if (!mWindow.translateCommand().isRunning()) {
        mScreenArea->Start();
    }
}

void OutsideRequests::TranslateReadText(const QString &text) {
    // An area with no text found shows the window and says so rather than translating nothing.
    if (text.isEmpty()) {
        mWindow.ShowActivated();
        mStatus.setLine(u"错误:选中的区域里没有找到文字"_s);
        return;
    }
    TranslateGivenText(text);
}

}  // namespace quorvane
