/*
 * Reads the boxes aloud: each Box pairs an edit with a function giving its language and a speaker
 * control at its corner. A speaker click or Ctrl+Shift+S goes through Toggle, which stops any
 * reading and starts the box's own only when that box was not the one being read. Read checks for
 * a language, speakable text and a voice before it starts and records mReadBox; ReadAloud's ended
 * signal clears it. ShowLooks redraws both speakers from mReadBox after each change, and the
 * pointer over a speaker prepares its language once on the thread pool.
 */
#include "ui/WindowReading.h"

#include <QScrollBar>
#include <QShortcut>
#include <QTextEdit>
#include <QThreadPool>

#include "ui/ImageControl.h"
#include "ui/SpeakerLooks.h"
#include "ui/StatusLine.h"

namespace quorvane {

namespace {

using namespace Qt::StringLiterals;

// The speaker's distance from its box's edges, and from the scroll bar's place.
constexpr int kSpeakerMargin = 4;

}  // namespace

WindowReading::WindowReading(QTextEdit &input, BoxLanguage inputLanguage, QTextEdit &output,
                             BoxLanguage outputLanguage, StatusLine &status, SoundSink &sink,
                             QWidget &window, QProcessEnvironment environment)
    : mStatus(status),
      mEnvironment(std::move(environment)),
      mWindow(window),
      mReading(sink),
      mBoxes{{&input, std::move(inputLanguage),
              CreateSpeaker(input, u"imgReadInput"_s, u"朗读原文"_s,
                            u"朗读原文框里的文字，朗读时再按一下停止"_s)},
             {&output, std::move(outputLanguage),
              CreateSpeaker(output, u"imgReadOutput"_s, u"朗读译文"_s,
                            u"朗读译文框里的文字，朗读时再按一下停止"_s)}} {
    connect(&mReading, &ReadAloud::ended, this, &WindowReading::Ended);
    connect(new QShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_S, &window), &QShortcut::activated, this,
            &WindowReading::ReadFocusedBox);
    ShowLooks();
}

// At the box's lower right corner, clear of its scroll bar.
ImageControl *WindowReading::CreateSpeaker(QTextEdit &box, const QString &name,
                                           const QString &accessibleName,
                                           const QString &description) {
    // The scroll bar's hinted width is kept clear whether it shows or not. The box's size is read
    // now, so it must already have its geometry.
    const int scrollBar = box.verticalScrollBar()->sizeHint().width();
    // The speaker's right edge sits kSpeakerMargin (4) pixels left of the scroll bar's place, and
    // its bottom 4 pixels above the box's bottom edge.
    const QPoint corner(box.width() - scrollBar - kSpeakerMargin - kSpeakerSize.width(),
                        box.height() - kSpeakerMargin - kSpeakerSize.height());
    auto *speaker =
        new ImageControl(name, QRect(corner, kSpeakerSize), &box, QAccessible::PushButton);
    speaker->setAccessibleName(accessibleName);
    speaker->setAccessibleDescription(description);
    speaker->setCursor(Qt::PointingHandCursor);
    connect(speaker, &ImageControl::clicked, this, [this, &box] { Toggle(box); });
    connect(speaker, &ImageControl::mouseMoved, this, [this, &box] { PrepareFor(box); });
    return speaker;
}

void WindowReading::Toggle(QTextEdit &box) {
    // Taken before Stop, so the choice does not depend on whether stopping clears mReadBox.
    const bool wasRead = mReadBox == &box;
    mReading.Stop();
    if (!wasRead) {
        Read(BoxOf(box));
    }
}

const WindowReading::Box &WindowReading::BoxOf(const QTextEdit &edit) const {
    // `edit` must be one of the two boxes given at construction.
    return *std::find_if(std::begin(mBoxes), std::end(mBoxes),
                         [&edit](const Box &box) { return box.edit == &edit; });
}

void WindowReading::Read(const Box &box) {
    const QString text = box.edit->toPlainText();
    const std::optional<TextLanguage> language = box.language();
    // An output before any translation has no language; either case reports on the status line and
    // leaves mReadBox as it was.
    if (!language || SpeakableText(text).isEmpty()) {
        mStatus.setLine(u"错误:"_s + NothingToReadMessage());
        return;
    }
    const VoiceOrProblem voice = VoiceFor(*language, mEnvironment);
    if (!voice.voice) {
        mStatus.setLine(u"错误:"_s + voice.problem);
        return;
    }
    // Set before Start so ShowLooks already draws this box's speaker as reading.
    mReadBox = box.edit;
    ShowLooks();
    mReading.Start(text, *voice.voice);
}

// The pointer on its way to a speaker: what its box's reading would first load is loaded now.
void WindowReading::PrepareFor(const QTextEdit &box) {
    const std::optional<TextLanguage> language = BoxOf(box).language();
    // Each language is prepared at most once per window; the work runs on the global pool, so the
    // pointer's move does not wait for it.
    if (language && !mPrepared.contains(*language)) {
        mPrepared.insert(*language);
        QThreadPool::globalInstance()->start([language = *language] { PrepareToRead(language); });
    }
}

// The input box unless the output has the focus.
void WindowReading::ReadFocusedBox() {
    // The output only when it holds the focus; with the focus anywhere else the input is read.
    Toggle(mBoxes[1].edit->hasFocus() ? *mBoxes[1].edit : *mBoxes[0].edit);
}

void WindowReading::Ended(const QString &problem) {
    mReadBox = nullptr;
    ShowLooks();
    // An empty problem is a reading that ended or was stopped without error, and nothing is shown.
    if (!problem.isEmpty()) {
        mStatus.setLine(u"错误:"_s + problem);
    }
}

void WindowReading::ShowLooks() {
    for (const Box &box : mBoxes) {
        // Drawn at the window's device pixel ratio.
        box.speaker->setPicture(SpeakerPicture(box.edit == mReadBox, mWindow.devicePixelRatioF()));
    }
}

}  // namespace quorvane
