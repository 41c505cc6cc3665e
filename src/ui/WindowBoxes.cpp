#include "ui/WindowBoxes.h"

#include <QApplication>
#include <QTextEdit>

#include "ui/MessageBoxes.h"
#include "ui/StatusLine.h"
#include "ui/WindowFont.h"

namespace quorvane {

namespace {

const QColor kFlashColour(192, 255, 255);  // pale cyan

// A box draws its text in the glyph forms of its language; the window's font gives the size.
void ShowInLanguage(QTextEdit &box, TextLanguage language) {
    box.setFont(LanguageFont(language, box.parentWidget()->font()));
}

}  // namespace

WindowBoxes::WindowBoxes(QTextEdit &input, QTextEdit &output, StatusLine &status, QWidget &window)
    : mInput(input), mOutput(output), mStatus(status), mWindow(window) {}

void WindowBoxes::Pressed(TranslateDirection direction) {
    mPressedDirection = direction;
    if (!mInput.document()->isEmpty()) {
        ShowInLanguage(mInput, SourceLanguage(direction));
    }
}

void WindowBoxes::InputChanged() {
    if (!mPressedDirection) {
        ShowInLanguage(mInput, inputLanguage());
    }
}

TextLanguage WindowBoxes::inputLanguage() const {
    return SourceLanguage(mPressedDirection ? *mPressedDirection : DirectionOfText(inputText()));
}

std::optional<TextLanguage> WindowBoxes::outputLanguage() const {
    return mPressedDirection ? std::optional(TargetLanguage(*mPressedDirection)) : std::nullopt;
}

void WindowBoxes::ShowTranslation(const QString &translation, TranslateDirection direction) {
    mPressedDirection = direction;
    ShowInLanguage(mInput, SourceLanguage(direction));
    setOutputText(translation);
}

// Every character as the box holds it (toPlainText() would turn U+00A0 into a space and U+2028
// into a line break); a paragraph break goes out as LF.
QString WindowBoxes::inputText() const {
    return mInput.document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

void WindowBoxes::setInputHighlighted(bool highlighted) {
    QPalette palette = mInput.palette();
    palette.setColor(QPalette::Base, highlighted
                                         ? kFlashColour
                                         : QApplication::palette(&mInput).color(QPalette::Base));
    mInput.setPalette(palette);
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
    ShowInLanguage(mOutput, TargetLanguage(*mPressedDirection));
    mOutput.setPlainText(text);
}

void WindowBoxes::setAnsweringService(const QString &service, const QStringList &fallbacks) {
    mStatus.setService(service, fallbacks.join(u'\n'));
}

void WindowBoxes::showFailureMessage(const QString &text, const QString &cause) {
    ShowFailureBox(&mWindow, text, cause);
}

}  // namespace quorvane
