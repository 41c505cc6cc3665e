#pragma once

#include <QObject>
#include <optional>

#include <QSet>

#include "app/TranslateCommand.h"
#include "ui/BoxReadings.h"

class QWidget;

namespace quorvane {

class RubyTextBox;
class StatusLine;

// The window's boxes as the translate command sees them: the input, the output and the status
// line, and the warning box over the window. Each text box draws its text in the glyph forms of
// its language: the input follows its text until a press, then the direction pressed until its
// whole text is replaced; the output the language translated into. An output that is not the
// input's translation is greyed and described as 旧译文. The readings shown over each box are in
// its language; a dictionary that fails says so once in the status line, and its box goes on
// without them. The zoom keys in either box zoom both, as the settings file keeps it.
class WindowBoxes : public TranslateCommandView {
public:
    WindowBoxes(RubyTextBox &input, RubyTextBox &output, StatusLine &status, QWidget &window,
                const BoxReadings::Annotator &annotate);

    // A press in `direction`. An empty input, which flashes at once, has no text to draw in
    // another face, and its language still follows what is typed.
    void Pressed(TranslateDirection direction);
    // The input's text has changed.
    void InputChanged();
    // `translation` in the output box, as a translation in `direction` would show it.
    void ShowTranslation(const QString &translation, TranslateDirection direction);
    // Readings over both boxes, or none.
    void ShowReadings(bool shown);
    // Readings shown as the settings file keeps them; whether they are.
    bool ShowReadingsAsKept();
    // Readings shown or not, and kept so for the next start.
    void KeepReadingsShown(bool shown);
    // Both boxes' text at `percent` of its size, kept so for the next start.
    void Zoom(int percent);
    // A kept translation back in the boxes: `source` in the input, `translation` in the output.
    void ShowKept(const QString &source, const QString &translation, TranslateDirection direction);

    // The language each box's text is drawn in, and read aloud in: the input's follows its text
    // until a press; the output has none before a translation, and keeps that of the translation
    // it shows while a press runs or after one that gave none.
    TextLanguage inputLanguage() const;
    std::optional<TextLanguage> outputLanguage() const;

    QString inputText() const override;
    void setInputHighlighted(bool highlighted) override;
    void setStatusText(const QString &text) override;
    void setStatusCause(const QString &cause) override;
    QString outputText() const override;
    void setOutputText(const QString &text) override;
    void setOutputStale(bool stale) override;
    void setAnsweringService(const QString &service, const QStringList &fallbacks) override;
    void showFailureMessage(const QString &text, const QString &cause) override;

private:
    void ShowInLanguage(RubyTextBox &box, TextLanguage language);
    void ReportReadingsProblem(const QString &problem);
    // A change of the input's text at `from`; one that removed all its text forgets the direction
    // pressed.
    void InputContentsChanged(int from, int removed, int added);

    RubyTextBox &mInput;
    RubyTextBox &mOutput;
    StatusLine &mStatus;
    QWidget &mWindow;
    BoxReadings &mInputReadings;
    BoxReadings &mOutputReadings;
    QSet<QString> mReportedProblems;
    const QString mOutputDescription;
    // The direction of the last press, which gives the output its language.
    std::optional<TranslateDirection> mPressedDirection;
    // The language the output's text is drawn in.
    std::optional<TextLanguage> mOutputLanguage;
    // The direction that the input's text was last pressed in; without one, the input's language
    // follows its text.
    std::optional<TranslateDirection> mInputDirection;
};

}  // namespace quorvane
