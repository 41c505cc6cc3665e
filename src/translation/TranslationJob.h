#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <memory>

#include "translation/TranslateRequest.h"

namespace quorvane {

// The bounds of a job's exchanges, and the certificate authorities they trust ("" for the
// system's).
struct JobSettings {
    FetchLimits limits{};
    QString certificateAuthorities{};
};

// One text through one chain of services, on a thread of its own, reported by signals on the
// thread that made the job. It starts at once. The jobs of a process share their open
// connections and the rests of the endpoints that refused. Cancelling, or deleting the job, ends
// its exchange at once; no one waits for its thread, which ends by itself.
class TranslationJob : public QObject {
    Q_OBJECT

public:
    TranslationJob(const QString &text, TranslateDirection direction, ServiceChain chain,
                   JobSettings settings = {}, QObject *parent = nullptr);
    ~TranslationJob() override;
    TranslationJob(const TranslationJob &) = delete;
    TranslationJob &operator=(const TranslationJob &) = delete;

    // No signal comes after this.
    void cancel();
    bool isRunning() const { return mRunning; }
    // After `finished`: what the services said.
    const TranslateResult &result() const { return mResult; }
    // After `finished`: the runtime error that ended the job, if one did.
    std::exception_ptr error() const { return mError; }

    struct Run;  // what the job's thread shares with it

signals:
    // The translation so far, for a service that writes it over seconds (a language model).
    void arrived(const QString &translationSoFar);
    // Once, unless cancelled: the result, or the runtime error (`error()`).
    void finished();

private:
    void ShowArrived();
    void Finish();

    std::shared_ptr<Run> mRun;
    TranslateResult mResult;
    std::exception_ptr mError;
    bool mRunning = true;
};

}  // namespace quorvane
