/*
 * Keeps a ruby box's readings current: each text change, and each change of shown or language,
 * restarts a single-shot 50 ms timer, and its timeout runs the annotator on the global thread
 * pool. Only one annotation runs at a time; a timeout during one sets mAgain, so Finished starts
 * another with the latest text. The result comes back on this object's thread through
 * QFuture::then, and its readings are applied only if the language is still the one asked.
 */
#include "ui/BoxReadings.h"

#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <memory>

#include "ui/RubyTextBox.h"

namespace quorvane {

namespace {

using namespace std::chrono_literals;

// Short enough that the readings follow the last key within a tenth of a second.
constexpr auto kTypingPause = 50ms;

QFuture<Annotation> AnnotateElsewhere(const BoxReadings::Annotator &annotate, const QString &text,
                                      TextLanguage language) {
    // The promise is shared into the task so that it outlives this function; the future returned
    // is what then() waits on.
    auto promise = std::make_shared<QPromise<Annotation>>();
    QFuture<Annotation> future = promise->future();
    QThreadPool::globalInstance()->start([promise, annotate, text, language] {
        promise->start();
        promise->addResult(annotate(text, language));
        promise->finish();
    });
    return future;
}

}  // namespace

BoxReadings::BoxReadings(RubyTextBox &box, Annotator annotate)
    : QObject(&box), mBox(box), mAnnotate(std::move(annotate)) {
    mPause.setSingleShot(true);
    mPause.setInterval(kTypingPause);
    connect(&mPause, &QTimer::timeout, this, &BoxReadings::Start);
    // Each change restarts the timer, so an annotation starts only after 50 ms with no change.
    connect(&mBox, &QTextEdit::textChanged, this, &BoxReadings::Schedule);
}

void BoxReadings::setShown(bool shown) {
    mBox.setReadingsShown(shown);
    Schedule();
}

void BoxReadings::setLanguage(TextLanguage language) {
    if (language == mLanguage) {
        return;
    }
    mLanguage = language;
    // Pinyin runs wider than its characters.
    mBox.setReadingsWiderThanText(language == TextLanguage::Chinese);
    // The readings shown belong to the old language, so they are cleared at once.
    mBox.setReadings(mBox.text(), {});
    Schedule();
}

void BoxReadings::Schedule() {
    // While readings are hidden, changes schedule nothing; setShown(true) schedules one.
    if (mBox.readingsShown()) {
        mPause.start();
    }
}

// One annotation at a time: a change meanwhile starts the next when it ends. An empty box loads
// no dictionary.
void BoxReadings::Start() {
    if (mRunning) {
        mAgain = true;
        return;
    }
    const QString text = mBox.text();
    // Hidden readings or an empty box start nothing, and mRunning stays false.
    if (!mBox.readingsShown() || text.isEmpty()) {
        return;
    }
    mRunning = true;
    const TextLanguage language = mLanguage;
    // With this object as context, then runs Finished on its thread, and not at all once it is
    // destroyed.
    AnnotateElsewhere(mAnnotate, text, language)
        .then(this, [this, text, language](const Annotation &annotation) {
            Finished(text, language, annotation);
        });
}

void BoxReadings::Finished(const QString &text, TextLanguage language,
                           const Annotation &annotation) {
    mRunning = false;
    if (!annotation.problem.isEmpty()) {
        emit failed(annotation.problem);
    } else if (language == mLanguage) {
        mBox.setReadings(text, annotation.segments);
    }
    // A change while this annotation ran starts a new one at once, with the box's text as it is
    // now.
    if (std::exchange(mAgain, false)) {
        Start();
    }
}

}  // namespace quorvane
