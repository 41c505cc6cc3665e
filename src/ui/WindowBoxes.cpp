/*
 * Stands between the translate command and the window's widgets: the command drives the overridden
 * view methods, while the window calls Pressed, InputChanged, ShowTranslation, ShowKept and the
 * readings and zoom methods. Three optional fields hold the language rules: mPressedDirection
 * gives the output its language whenever its text is set, mInputDirection pins the input's
 * language until InputContentsChanged sees its whole text replaced, and mOutputLanguage records
 * what the output was last drawn in. A BoxReadings is made over each box here; its failures, and
 * any settings that cannot be written, go to the status line after 错误:.
 */
#include "ui/WindowBoxes.h"

#include "config/Configuration.h"

#include <QApplication>
#include <QTextDocument>

#include "ui/MessageBoxes.h"
#include "ui/RubyTextBox.h"
#include "ui/StatusLine.h"
#include "ui/WindowFont.h"

namespace quorvane {

namespace {

using namespace Qt::StringLiterals;

const QColor kFlashColour(192, 255, 255);  // pale cyan

// `colour` in the box's `role`, or the application's colour there.
void SetColour(QWidget &box, QPalette::ColorRole role, const std::optional<QColor> &colour) {
    QPalette palette = box.palette();
    // A missing colour puts back the application's colour for this widget and role, not an earlier
    // value set on the box.
    palette.setColor(role, colour.value_or(QApplication::palette(&box).color(role)));
    box.setPalette(palette);
}

}  // namespace

WindowBoxes::WindowBoxes(RubyTextBox &input, RubyTextBox &output, StatusLine &status,
                         QWidget &window, const BoxReadings::Annotator &annotate)
    : mInput(input),
      mOutput(output),
      mStatus(status),
      mWindow(window),
      mInputReadings(*new BoxReadings(input, annotate)),
      mOutputReadings(*new BoxReadings(output, annotate)),
      mOutputDescription(output.accessibleDescription()) {
    // contentsChange gives the position and the counts removed and added, which textChanged does
    // not; with the box as context the connection ends with it.
    QObject::connect(
        input.document(), &QTextDocument::contentsChange, &input,
        [this](int from, int removed, int added) { InputContentsChanged(from, removed, added); });
    // Both readings report to one handler, so a problem seen in either box is shown only once.
    for (BoxReadings *readings : {&mInputReadings, &mOutputReadings}) {
        QObject::connect(readings, &BoxReadings::failed, readings,
                         [this](const QString &problem) { ReportReadingsProblem(problem); });
    }
    // Read once from the settings and given to both boxes; either box's zoomAsked goes through
    // Zoom, which sets both, so the two never differ.
    const int zoom = ReadTextZoom();
    for (RubyTextBox *box : {&mInput, &mOutput}) {
        box->setZoom(zoom);
        QObject::connect(box, &RubyTextBox::zoomAsked, box, [this](int percent) { Zoom(percent); });
    }
}

void WindowBoxes::Zoom(int percent) {
    mInput.setZoom(percent);
    mOutput.setZoom(percent);
    // Keeps the zoom that the input reports after setting, not `percent` as asked; if writing
    // fails the new zoom still holds for this run.
    if (const QString problem = WriteTextZoom(mInput.zoom()); !problem.isEmpty()) {
        mStatus.setLine(u"错误:"_s + problem);
    }
}

// A box draws its text in the glyph forms of its language, the window's font giving the size, and
// its readings in that language.
void WindowBoxes::ShowInLanguage(RubyTextBox &box, TextLanguage language) {
    // The window's font is the base, so the language changes only the faces and the size stays the
    // window's.
    box.setFont(LanguageFont(language, box.parentWidget()->font()));
    (&box == &mInput ? mInputReadings : mOutputReadings).setLanguage(language);
    // Only the output's language is stored; the input's is worked out again by inputLanguage on
    // each call.
    if (&box == &mOutput) {
        mOutputLanguage = language;
    }
}

void WindowBoxes::ShowReadings(bool shown) {
    mInputReadings.setShown(shown);
    mOutputReadings.setShown(shown);
}

// The result lets the caller set its check control to match what the settings file kept.
bool WindowBoxes::ShowReadingsAsKept() {
    const bool shown = ReadReadingsShown();
    ShowReadings(shown);
    return shown;
}

void WindowBoxes::KeepReadingsShown(bool shown) {
    ShowReadings(shown);
    if (const QString problem = WriteReadingsShown(shown); !problem.isEmpty()) {
        mStatus.setLine(u"错误:"_s + problem);
    }
}

void WindowBoxes::ReportReadingsProblem(const QString &problem) {
    // Deduplicated by exact text for the life of the boxes: a dictionary that fails on every edit
    // fills the status line once, while a different message is still shown.
    if (!mReportedProblems.contains(problem)) {
        mReportedProblems.insert(problem);
        mStatus.setLine(u"错误:"_s + problem);
    }
}

void WindowBoxes::Pressed(TranslateDirection direction) {
    // Recorded even for an empty input, since setOutputText takes the output's language from it.
    mPressedDirection = direction;
    if (!mInput.document()->isEmpty()) {
        mInputDirection = direction;
        ShowInLanguage(mInput, SourceLanguage(direction));
    }
}

// The document counts one more character than its text: the last paragraph's end, which no edit
// removes.
void WindowBoxes::InputContentsChanged(int from, int removed, int added) {
    // characterCount counts the final paragraph end, so the text is one shorter; undoing the
    // change gives the length before it. Example: "abc" (count 4) all selected and typed over with
    // "x" gives from 0, removed 3, added 1, count 2; textBefore = 2 - 1 - 1 + 3 = 3.
    const int textBefore = mInput.document()->characterCount() - 1 - added + removed;
    // Only an edit from the start that removes at least all the old text counts as a replacement;
    // an edit into an empty box (textBefore 0) leaves the direction alone.
    if (from == 0 && textBefore > 0 && removed >= textBefore) {
        mInputDirection.reset();
    }
}

void WindowBoxes::InputChanged() {
    if (!mInputDirection) {
        ShowInLanguage(mInput, inputLanguage());
    }
}

TextLanguage WindowBoxes::inputLanguage() const {
    // Without a pressed direction, the direction judged from the text decides the source language.
    return SourceLanguage(mInputDirection ? *mInputDirection : DirectionOfText(inputText()));
}

std::optional<TextLanguage> WindowBoxes::outputLanguage() const {
    return mOutputLanguage;
}

void WindowBoxes::ShowTranslation(const QString &translation, TranslateDirection direction) {
    // Both directions are set before setOutputText, which reads mPressedDirection to choose the
    // output's language.
    mPressedDirection = direction;
    mInputDirection = direction;
    ShowInLanguage(mInput, SourceLanguage(direction));
    setOutputText(translation);
    setOutputStale(false);
}

void WindowBoxes::ShowKept(const QString &source, const QString &translation,
                           TranslateDirection direction) {
    // Put in before ShowTranslation: setting the text replaces the whole input and may forget the
    // direction, which ShowTranslation then sets again.
    mInput.setPlainText(source);
    ShowTranslation(translation, direction);
}

QString WindowBoxes::inputText() const {
    return mInput.text();
}

void WindowBoxes::setInputHighlighted(bool highlighted) {
    SetColour(mInput, QPalette::Base, highlighted ? std::optional(kFlashColour) : std::nullopt);
}

void WindowBoxes::setStatusText(const QString &text) {
    mStatus.setLine(text);
}

void WindowBoxes::setStatusCause(const QString &cause) {
    mStatus.setCause(cause);
}

QString WindowBoxes::outputText() const {
    return mOutput.toPlainText();
}

void WindowBoxes::setOutputText(const QString &text) {
    // The output is drawn in the target language of the last press or translation.
    ShowInLanguage(mOutput, TargetLanguage(*mPressedDirection));
    mOutput.setPlainText(text);
}

// Greyed as the platform greys a disabled box's text; an empty box has nothing to mark.
void WindowBoxes::setOutputStale(bool stale) {
    // Stale only marks a box that has text, so clearing the output also clears the mark.
    const bool marked = stale && !mOutput.document()->isEmpty();
    // The palette's disabled text colour goes into the active text role, greying the text while
    // the box stays editable.
    SetColour(mOutput, QPalette::Text,
              marked ? std::optional(mOutput.palette().color(QPalette::Disabled, QPalette::Text))
                     : std::nullopt);
    mOutput.setAccessibleDescription(marked ? u"旧译文"_s : mOutputDescription);
}

void WindowBoxes::setAnsweringService(const QString &service, const QStringList &fallbacks) {
    // The fallbacks go to the status line one per line.
    mStatus.setService(service, fallbacks.join(u'\n'));
}

void WindowBoxes::showFailureMessage(const QString &text, const QString &cause) {
    ShowFailureBox(&mWindow, text, cause);
}

}  // namespace quorvane
