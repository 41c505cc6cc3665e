#pragma once

#include <QObject>
#include <QProcessEnvironment>
#include <QSet>
#include <functional>
#include <optional>

#include "voice/ReadAloud.h"

class QTextEdit;

namespace quorvane {

class ImageControl;
class StatusLine;

// 朗读 in the window: a speaker control at the corner of each box ("朗读原文" and "朗读译文" to
// screen readers) and Ctrl+Shift+S for the box with the focus. A press reads its box's text in
// the box's language, off the window's thread, in place of a reading under way; a press while its
// box is read stops it. Why a reading could not be heard goes to the status line.
class WindowReading : public QObject {
    Q_OBJECT

public:
    // The language a box's text is read in; none when it has none yet.
    using BoxLanguage = std::function<std::optional<TextLanguage>()>;

    // The voices are looked up as `environment` says.
    WindowReading(QTextEdit &input, BoxLanguage inputLanguage, QTextEdit &output,
                  BoxLanguage outputLanguage, StatusLine &status, SoundSink &sink, QWidget &window,
                  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());

    // Reads `box`, or stops reading it.
    void Toggle(QTextEdit &box);
    // The box being read, if any.
    const QTextEdit *readBox() const { return mReadBox; }

private:
    struct Box {
        QTextEdit *edit;
        BoxLanguage language;
        ImageControl *speaker;
    };
    ImageControl *CreateSpeaker(QTextEdit &box, const QString &name, const QString &accessibleName,
                                const QString &description);
    const Box &BoxOf(const QTextEdit &edit) const;
    void PrepareFor(const QTextEdit &box);
    void Read(const Box &box);
    void ReadFocusedBox();
    void Ended(const QString &problem);
    void ShowLooks();

    StatusLine &mStatus;
    QProcessEnvironment mEnvironment;
    QWidget &mWindow;
    ReadAloud mReading;
    Box mBoxes[2];
    QTextEdit *mReadBox = nullptr;
    QSet<TextLanguage> mPrepared;
};

}  // namespace quorvane
