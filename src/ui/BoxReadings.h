#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

#include "readings/Annotator.h"

namespace quorvane {

class RubyTextBox;

// Keeps a box's readings in step with its text while they are shown: a pause in the changes
// (typing, a translation coming in) starts an annotation off the GUI thread, whose readings the
// box takes only if it still holds the text annotated, in the language asked.
class BoxReadings : public QObject {
    Q_OBJECT

public:
    using Annotator = std::function<Annotation(const QString &, TextLanguage)>;

    BoxReadings(RubyTextBox &box, Annotator annotate);

    void setShown(bool shown);
    void setLanguage(TextLanguage language);

signals:
    // The annotator's sentence on why it gave no readings.
    void failed(const QString &problem);

private:
    void Schedule();
    void Start();
    void Finished(const QString &text, TextLanguage language, const Annotation &annotation);

    RubyTextBox &mBox;
    Annotator mAnnotate;
    TextLanguage mLanguage = TextLanguage::Japanese;
    QTimer mPause;
    bool mRunning = false;
    bool mAgain = false;  // the text changed while an annotation ran
};

}  // namespace quorvane
