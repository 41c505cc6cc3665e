/*
 * Runs one text through each service of a chain side by side, a TranslationJob per service whose
 * chain holds only that service, and re-emits each job's progress and end under the service's
 * index. One clock started here times every service's answer. A running count falls on each
 * finish, and done is emitted when it reaches zero.
 */
#include "translation/Comparison.h"

namespace quorvane {

Comparison::Comparison(const QString &text, TranslateDirection direction, const ServiceChain &chain,
                       JobSettings settings, QObject *parent)
    : QObject(parent), mChain(chain), mMilliSeconds(chain.size(), 0), mRunning(chain.size()) {
    mClock.start();
    // A chain of none is done at once.
    if (chain.isEmpty()) {
        // Queued so that done is emitted after the constructor returns, once the caller has had a
        // chance to connect to it.
        QMetaObject::invokeMethod(this, &Comparison::done, Qt::QueuedConnection);
    }
    for (qsizetype index = 0; index < chain.size(); ++index) {
        auto &job = mJobs.emplace_back(std::make_unique<TranslationJob>(
            text, direction, ServiceChain{chain[index]}, settings));
        connect(job.get(), &TranslationJob::arrived, this,
                [this, index](const QString &soFar) { emit arrived(index, soFar); });
        connect(job.get(), &TranslationJob::finished, this, [this, index] {
            // The time is measured from construction, so each service's milliseconds include any
            // wait while other jobs started.
            mMilliSeconds[index] = mClock.elapsed();
            --mRunning;
            emit finished(index);
            if (mRunning == 0) {
                emit done();
            }
        });
    }
}

Comparison::~Comparison() = default;

void Comparison::cancel() {
    for (const std::unique_ptr<TranslationJob> &job : mJobs) {
        job->cancel();
    }
}

}  // namespace quorvane
