#include "translation/TranslationJob.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvane {

// What a job's thread shares with the job: the thread keeps it alive for as long as it runs.
struct TranslationJob::Run {
    FetchCancellation cancellation;
    std::mutex mutex;
    TranslationJob *job = nullptr;  // none once the job is cancelled or gone
    QString arrived;
    bool showPending = false;
    TranslateResult result;
    std::exception_ptr error;
    bool done = false;

    // Calls `member` of the job on its own thread, while there is a job to call.
    void Post(void (TranslationJob::*member)()) {
        if (job) {
            QMetaObject::invokeMethod(job, member, Qt::QueuedConnection);
        }
    }
};

namespace {

// The jobs of the process: their threads, the open connections that one job leaves for the
// next, and the endpoints that rest after a refusal. libcurl takes a connection cache on one
// thread at a time, so each running job holds one of its own, taken from those that earlier jobs
// left.
class JobPool {
public:
    // The first connection cache sets libcurl and its TLS library up before the pool is whole:
    // the end of the process then ends the pool's threads, their thread-local TLS state freed,
    // before it tears those libraries down.
    JobPool() { mIdleConnections.push_back(std::make_unique<ConnectionCache>()); }
    // The end of the process leaves no thread in an exchange.
    ~JobPool() { EndAll(); }

    static JobPool &Process() {
        static JobPool pool;
        return pool;
    }

    EndpointRests &rests() { return mRests; }

    std::unique_ptr<ConnectionCache> TakeConnections() {
        const std::lock_guard lock(mMutex);
        if (mIdleConnections.empty()) {
            return std::make_unique<ConnectionCache>();
        }
        std::unique_ptr<ConnectionCache> connections = std::move(mIdleConnections.back());
        mIdleConnections.pop_back();
        return connections;
    }

    void GiveBack(std::unique_ptr<ConnectionCache> connections) {
        const std::lock_guard lock(mMutex);
        mIdleConnections.push_back(std::move(connections));
    }

    // Runs `work` on a thread of its own; the threads of jobs that ended are joined here.
    void Start(const std::shared_ptr<TranslationJob::Run> &run, std::function<void()> work) {
        const std::lock_guard lock(mMutex);
        std::erase_if(mThreads, [](Thread &thread) {
            const bool done = [&] {
                const std::lock_guard runLock(thread.run->mutex);
                return thread.run->done;
            }();
            if (done) {
                thread.thread.join();
            }
            return done;
        });
        mThreads.push_back({run, std::thread(std::move(work))});
    }

private:
    // The threads are joined outside the lock: on their way out they hand their connections back.
    void EndAll() {
        std::vector<Thread> threads;
        {
            const std::lock_guard lock(mMutex);
            threads.swap(mThreads);
        }
        for (Thread &thread : threads) {
            thread.run->cancellation.Cancel();
        }
        for (Thread &thread : threads) {
            thread.thread.join();
        }
    }

    struct Thread {
        std::shared_ptr<TranslationJob::Run> run;
        std::thread thread;
    };

    std::mutex mMutex;
    std::vector<Thread> mThreads;
    std::vector<std::unique_ptr<ConnectionCache>> mIdleConnections;
    EndpointRests mRests;
};

bool Streams(const ServiceChain &chain) {
    return std::any_of(chain.cbegin(), chain.cend(), [](const ServiceChoice &choice) {
        return choice.service->arrivedText != nullptr;
    });
}

}  // namespace

TranslationJob::TranslationJob(const QString &text, TranslateDirection direction,
                               ServiceChain chain, JobSettings settings, QObject *parent)
    : QObject(parent), mRun(std::make_shared<Run>()) {
    mRun->job = this;
    JobPool &pool = JobPool::Process();
    TextSink sink;
    if (Streams(chain)) {
        sink = [run = mRun.get()](const QString &piece) {
            const std::lock_guard lock(run->mutex);
            run->arrived += piece;
            if (!std::exchange(run->showPending, true)) {
                run->Post(&TranslationJob::ShowArrived);
            }
        };
    }
    pool.Start(mRun, [run = mRun, text, direction, chain = std::move(chain),
                      settings = std::move(settings), sink = std::move(sink), &pool] {
        std::unique_ptr<ConnectionCache> connections = pool.TakeConnections();
        TranslateResult result;
        std::exception_ptr error;
        try {
            result = TranslateText(text, direction, chain,
                                   {.connections = connections.get(),
                                    .cancellation = &run->cancellation,
                                    .limits = settings.limits,
                                    .certificateAuthorities = settings.certificateAuthorities},
                                   &pool.rests(), sink);
        } catch (...) {
            error = std::current_exception();
        }
        pool.GiveBack(std::move(connections));
        const std::lock_guard lock(run->mutex);
        run->result = std::move(result);
        run->error = error;
        run->done = true;
        run->Post(&TranslationJob::Finish);
    });
}

TranslationJob::~TranslationJob() {
    cancel();
}

void TranslationJob::cancel() {
    {
        const std::lock_guard lock(mRun->mutex);
        mRun->job = nullptr;
    }
    mRun->cancellation.Cancel();
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    mRunning = false;
}

void TranslationJob::ShowArrived() {
    QString arrived;
    {
        const std::lock_guard lock(mRun->mutex);
        mRun->showPending = false;
        arrived = mRun->arrived;
    }
    emit this->arrived(arrived);
}

void TranslationJob::Finish() {
    {
        const std::lock_guard lock(mRun->mutex);
        mResult = std::move(mRun->result);
        mError = mRun->error;
    }
    mRunning = false;
    emit finished();
}

}  // namespace quorvane
