#include "app/TranslateCommand.h"

#include <QCoreApplication>
#include <QScopedValueRollback>

#include "translation/Messages.h"
#include "translation/TranslationJob.h"

namespace quorvane {

namespace {

constexpr qint32 kFlashStepMs = 100;

}  // namespace

TranslateCommand::TranslateCommand(TranslateCommandView &view, ServiceChain chain,
                                   CommandSettings settings)
    : mView(view), mChain(std::move(chain)), mSettings(std::move(settings)) {}

void TranslateCommand::Run(TranslateDirection direction) {
    if (mAbandoned) {
        return;
    }
    if (mRunning) {
        if (mPress) {
            mNextPress = direction;
            Cancel();
        }
        return;
    }
    const QScopedValueRollback running(mRunning, true);
    for (std::optional<TranslateDirection> next = direction; next && !mAbandoned;
         next = std::exchange(mNextPress, std::nullopt)) {
        RunOnce(*next);
    }
}

void TranslateCommand::RunOnce(TranslateDirection direction) {
    if (mView.inputText().isEmpty()) {
        mView.setStatusText(EmptyInputMessage());
        FlashInput();
    } else {
        const QScopedValueRollback<std::optional<Press>> press(
            mPress, Press{.text = std::nullopt, .outputBefore = mView.outputText()});
        Translate(direction);
    }
}

void TranslateCommand::Cancel() {
    if (!mPress || mPress->cancelled) {
        return;
    }
    mPress->cancelled = true;
    StopExchange();
}

void TranslateCommand::StopExchange() {
    if (mJob) {
        mJob->cancel();
        mExchangeWait->quit();
    }
}

void TranslateCommand::InputEdited() {
    if (mPress && mPress->text && mView.inputText() != *mPress->text) {
        Cancel();
    }
}

bool TranslateCommand::PressStands() const {
    return !mPress->cancelled && mView.inputText() == mPress->text;
}

// The boxes as they were before the press, the output no longer the input's translation; a press
// that takes its place says what it does.
void TranslateCommand::EndCancelledPress() {
    if (mPress->outputChanged) {
        mView.setOutputText(mPress->outputBefore);
    }
    mView.setOutputStale(true);
    if (!mNextPress) {
        mView.setStatusText(CancelledStatus());
    }
}

void TranslateCommand::FlashInput() {
    for (const bool highlighted : {true, false, true, false}) {
        mView.setInputHighlighted(highlighted);
        WaitTimerAtFirstUse().Wait(kFlashStepMs);
        if (mAbandoned) {
            return;
        }
    }
}

void TranslateCommand::Translate(TranslateDirection direction) {
    TimeCountAtFirstUse().Mark();
    mView.setAnsweringService({}, {});
    mView.setStatusText(BusyStatus());
    mView.setStatusCause({});
    QCoreApplication::processEvents();
    if (mAbandoned) {
        return;
    }
    if (mPress->cancelled) {
        EndCancelledPress();
        return;
    }
    const ServiceChain chain = mChain;
    mPress->text = mView.inputText();
    std::optional<TranslateResult> fetched = FetchWhileDispatching(*mPress->text, direction, chain);
    if (mAbandoned) {
        return;
    }
    if (!fetched || !PressStands()) {
        EndCancelledPress();
        return;
    }
    ShowResult(*fetched, chain, direction);
}

void TranslateCommand::ShowResult(TranslateResult &result, const ServiceChain &chain,
                                  TranslateDirection direction) {
    mPageHtml = std::move(result.page);
    if (result.outcome != TranslateOutcome::Translated) {
        ShowFailure(WordsOf(result, chain, MessageReader::Window), FailureCause(result, chain));
        return;
    }
    mView.setOutputText(*result.translation);
    mView.setOutputStale(false);
    const Service *answered = ServiceNamed(result.service);
    mView.setAnsweringService(answered ? answered->displayName.toString() : QString(),
                              result.fallbacks);
    mSeconds = ElapsedSecondsText(TimeCountAtFirstUse().TimeCount());
    mView.setStatusText(ElapsedStatus(mSeconds));
    if (mSettings.history) {
        mSettings.history->Keep(direction, result.service, *mPress->text, *result.translation);
    }
}

// The status line and its cause, and the box where the outcome has one; the output stays as it
// was, no longer the input's translation.
void TranslateCommand::ShowFailure(const OutcomeWords &words, const QString &cause) {
    mView.setOutputStale(true);
    mView.setStatusText(words.status);
    mView.setStatusCause(cause);
    if (!words.message.isEmpty()) {
        mView.showFailureMessage(words.message, cause);
    }
}

// The translation runs as a job while this thread dispatches its events, as a Wait does: the
// window paints, takes input and can close meanwhile. A runtime error inside the job is raised
// again here, on the window's thread. When the wait ends before the job (the press was
// cancelled, the window has gone, or the application is quitting), the job is cancelled and
// there is no result.
std::optional<TranslateResult> TranslateCommand::FetchWhileDispatching(const QString &text,
                                                                       TranslateDirection direction,
                                                                       const ServiceChain &chain) {
    TranslationJob job(text, direction, chain, {.limits = mSettings.limits});
    QEventLoop wait;
    bool finished = false;
    QObject::connect(&job, &TranslationJob::finished, &wait, [&] {
        finished = true;
        wait.quit();
    });
    QObject::connect(&job, &TranslationJob::arrived, &wait,
                     [this](const QString &arrived) { ShowArrived(arrived); });
    const QScopedValueRollback current(mJob, &job);
    const QScopedValueRollback currentWait(mExchangeWait, &wait);
    wait.exec();
    if (!finished) {
        return std::nullopt;
    }
    if (job.error()) {
        std::rethrow_exception(job.error());
    }
    return job.result();
}

// The output box shows the translation as it arrives, while it is still wanted.
void TranslateCommand::ShowArrived(const QString &arrived) {
    if (mAbandoned || !PressStands()) {
        return;
    }
    mView.setOutputText(arrived);
    if (!std::exchange(mPress->outputChanged, true)) {
        mView.setOutputStale(false);
    }
}

void TranslateCommand::Abandon() {
    mAbandoned = true;
    StopExchange();
}

clsTimeCount &TranslateCommand::TimeCountAtFirstUse() {
    if (!mTimeCount) {
        mTimeCount = std::make_unique<clsTimeCount>(mSettings.tickSource);
    }
    return *mTimeCount;
}

clsWaitableTimer &TranslateCommand::WaitTimerAtFirstUse() {
    if (!mWaitTimer) {
        mWaitTimer = std::make_unique<clsWaitableTimer>();
    }
    return *mWaitTimer;
}

QString ElapsedStatus(const QString &seconds) {
    return QStringLiteral("总计耗时: ") + seconds + QStringLiteral("秒");
}

QString ElapsedSecondsText(qint32 milliSeconds, const QLocale &locale) {
    // QLocale writes the leading zero itself: 50 ms is "0.05", never ".05".
    QLocale general = locale;
    general.setNumberOptions(QLocale::OmitGroupSeparator);
    return general.toString(milliSeconds / 1000.0, 'g', 15);
}

}  // namespace quorvane
