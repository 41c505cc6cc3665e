#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "translation/TranslationJob.h"

namespace quorvane {

// One text through every service of a chain at once, each alone: a job per service, each
// reporting as it goes. A service that stalls holds no other. Deleting the comparison cancels
// what still runs.
class Comparison : public QObject {
    Q_OBJECT

public:
    Comparison(const QString &text, TranslateDirection direction, const ServiceChain &chain,
               JobSettings settings = {}, QObject *parent = nullptr);
    ~Comparison() override;

    qsizetype size() const { return qsizetype(mJobs.size()); }
    // The chain's service at `index`.
    const ServiceChoice &service(qsizetype index) const { return mChain[index]; }
    bool isRunning(qsizetype index) const { return mJobs[index]->isRunning(); }
    // After `finished(index)`: what the service said, and after how many milliseconds.
    const TranslateResult &result(qsizetype index) const { return mJobs[index]->result(); }
    qint64 milliSeconds(qsizetype index) const { return mMilliSeconds[index]; }
    // After `finished(index)`: the runtime error that ended the service's job, if one did.
    std::exception_ptr error(qsizetype index) const { return mJobs[index]->error(); }
    // Whether every service has answered.
    bool isDone() const { return mRunning == 0; }
    void cancel();

signals:
    // The translation so far of the service at `index`, for one that writes it over seconds.
    void arrived(qsizetype index, const QString &translationSoFar);
    // The service at `index` has answered.
    void finished(qsizetype index);
    // Every service has answered.
    void done();

private:
    ServiceChain mChain;
    std::vector<std::unique_ptr<TranslationJob>> mJobs;
    std::vector<qint64> mMilliSeconds;
    QElapsedTimer mClock;
    qsizetype mRunning = 0;
};

}  // namespace quorvane
