#pragma once

#include <QEventLoop>
#include <QLocale>
#include <QProcessEnvironment>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/HistoryKeeper.h"
#include "timing/clsTimeCount.h"
#include "timing/clsWaitableTimer.h"
#include "translation/Messages.h"
#include "translation/TranslateRequest.h"

namespace quorvane {

class TranslationJob;

// What the translate command needs of its window.
class TranslateCommandView {
public:
    virtual QString inputText() const = 0;
    // true: the flash colour; false: the system's window background colour.
    virtual void setInputHighlighted(bool highlighted) = 0;
    virtual void setStatusText(const QString &text) = 0;
    // Why the status line's failure happened, in the service's or the exchange's own words, for
    // whoever asks the line; "" for none.
    virtual void setStatusCause(const QString &cause) = 0;
    virtual QString outputText() const = 0;
    virtual void setOutputText(const QString &text) = 0;
    // Whether the output box's text is a translation of some text other than the input's: one
    // that a cancelled or failed press left standing. It stays until a translation lands.
    virtual void setOutputStale(bool stale) = 0;
    // The service that gave the translation shown, as the window names it ("" for none), and why
    // the services before it in the chain did not.
    virtual void setAnsweringService(const QString &service, const QStringList &fallbacks) = 0;
    // A modal warning box, with the cause as its details; returns when the user has closed it.
    virtual void showFailureMessage(const QString &text, const QString &cause) = 0;

protected:
    ~TranslateCommandView() = default;
};

// What a command takes besides its view and service: the bounds of its exchanges, the tick
// source of the counter it creates at its first use (empty: the system's), the environment
// that keys of a chain taken later are read from before the Secret Service, and the window's
// voices too, and where its translations are kept (none: nowhere).
struct CommandSettings {
    FetchLimits limits{};
    std::function<qint32()> tickSource{};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    HistoryKeeper *history = nullptr;
};

// The command behind both translate buttons: check the input, translate it through the services,
// show the result and the elapsed seconds.
class TranslateCommand {
public:
    TranslateCommand(TranslateCommandView &view, ServiceChain chain, CommandSettings settings = {});
    TranslateCommand(const TranslateCommand &) = delete;
    TranslateCommand &operator=(const TranslateCommand &) = delete;

    // A press of a translate button. While an earlier press translates (its message pass or its
    // exchange), this one takes its place: the earlier ends without a result and this one runs
    // once it has. Does nothing during the empty input's flash.
    void Run(TranslateDirection direction);
    bool isRunning() const { return mRunning; }
    // Ends the translation in progress: nothing of it lands, the output box shows what it showed
    // before, marked as stale, and the status line says so.
    void Cancel();
    // The input box changed: a translation of another text is cancelled, never shown under it.
    void InputEdited();
    // The services of the runs that start from now on.
    void SetChain(ServiceChain chain) { mChain = std::move(chain); }
    const ServiceChain &chain() const { return mChain; }
    const FetchLimits &limits() const { return mSettings.limits; }
    const QProcessEnvironment &environment() const { return mSettings.environment; }
    // The window has gone: an exchange in progress is abandoned at once, a run in progress stops
    // without touching the view again when it resumes, and no later run starts.
    void Abandon();

    // The page of the last translation that got past the empty-input check; "" when its fetch
    // failed.
    const QString &pageHtml() const { return mPageHtml; }
    // The elapsed seconds of the last successful translation, as the status line shows them.
    const QString &seconds() const { return mSeconds; }
    const clsTimeCount *timeCount() const { return mTimeCount.get(); }
    const clsWaitableTimer *waitTimer() const { return mWaitTimer.get(); }

private:
    // The press that translates: the text that went out, and the output box before it.
    struct Press {
        std::optional<QString> text;  // read after the message pass
        QString outputBefore;
        bool outputChanged = false;
        bool cancelled = false;
    };

    void RunOnce(TranslateDirection direction);
    void FlashInput();
    void Translate(TranslateDirection direction);
    void ShowResult(TranslateResult &result, const ServiceChain &chain,
                    TranslateDirection direction);
    void ShowFailure(const OutcomeWords &words, const QString &cause);
    // Whether what the press gives may still be shown: not cancelled, its text still the input.
    bool PressStands() const;
    void EndCancelledPress();
    // Ends the job in progress, if any, and the wait for it.
    void StopExchange();
    // Shows the translation so far of the job in progress.
    void ShowArrived(const QString &arrived);
    std::optional<TranslateResult> FetchWhileDispatching(const QString &text,
                                                         TranslateDirection direction,
                                                         const ServiceChain &chain);
    clsTimeCount &TimeCountAtFirstUse();
    clsWaitableTimer &WaitTimerAtFirstUse();

    TranslateCommandView &mView;
    ServiceChain mChain;
    CommandSettings mSettings;
    std::unique_ptr<clsTimeCount> mTimeCount;
    std::unique_ptr<clsWaitableTimer> mWaitTimer;
    // The job in progress and the loop that waits for it.
    TranslationJob *mJob = nullptr;
    QEventLoop *mExchangeWait = nullptr;
    QString mPageHtml;
    QString mSeconds;
    std::optional<Press> mPress;
    std::optional<TranslateDirection> mNextPress;  // the press that supersedes the current one
    bool mRunning = false;
    bool mAbandoned = false;
};

// Milliseconds as seconds in the general number format: up to 15 significant digits, no
// exponent, no trailing zeros, the locale's decimal separator, and a "0" before it below 1 s.
QString ElapsedSecondsText(qint32 milliSeconds, const QLocale &locale = QLocale());
// The status line's form of a translation's elapsed seconds, as ElapsedSecondsText writes them.
QString ElapsedStatus(const QString &seconds);

}  // namespace quorvane
