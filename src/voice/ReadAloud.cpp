/*
 * Reads a text aloud off the caller's thread. Each reading runs Speak on a new QThread. Every
 * sentence it makes is queued back to this object's thread and handed to the sink, and the thread
 * then waits on a semaphore that is released only when the sink has room. A shared Run carries the
 * stop flag, the semaphore and the end-of-making mark, and comparing a run with mRun drops late
 * events from a stopped reading. The reading ends when making is done and the sink is silent, or
 * on a problem, a device failure or Stop.
 */
#include "voice/ReadAloud.h"

#include <QSemaphore>
#include <QThread>

namespace quorvane {

namespace {

// How often a sentence made waits to look whether its reading was stopped.
constexpr int StopCheckMs = 30;

}  // namespace

// One reading: what its thread and the object share.
struct ReadAloud::Run {
    // Set on this object's thread and read by the worker between sentences and during synthesis,
    // hence atomic.
    std::atomic_bool stop = false;
    // Kept at no more than one permit, so the worker makes at most one sentence ahead of the sink.
    QSemaphore mayMakeNext;
    bool made = false;  // the thread ended
};

// A handover frees room for the next sentence, a drain may end a finished reading, and a failure
// ends it with the device's problem.
ReadAloud::ReadAloud(SoundSink &sink, QObject *parent) : QObject(parent), mSink(sink) {
    connect(&mSink, &SoundSink::sentenceHandedOver, this, &ReadAloud::AllowNextWhenRoom);
    connect(&mSink, &SoundSink::drained, this, &ReadAloud::EndIfHeard);
    connect(&mSink, &SoundSink::failed, this, &ReadAloud::Fail);
}

// Each thread's lambda captures this, so every thread still alive, including those of stopped
// readings, is waited for; the stop flag lets the current one notice within StopCheckMs.
ReadAloud::~ReadAloud() {
    if (mRun) {
        mRun->stop = true;
    }
    for (const QPointer<QThread> &thread : std::as_const(mThreads)) {
        if (thread) {
            thread->wait();
        }
    }
}

void ReadAloud::Start(const QString &text, const Voice &voice) {
    Stop();
    // The problem is emitted queued, so ended reaches its handlers after Start returns.
    if (const QString problem = mSink.Unavailable(); !problem.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this, problem] { emit ended(problem); }, Qt::QueuedConnection);
        return;
    }
    // A fresh Run per reading keeps a stopped thread's flag and semaphore alive after mRun has
    // moved on.
    auto run = std::make_shared<Run>();
    mRun = run;
    QThread *thread = QThread::create([this, run, text, voice] {
        const QString problem = Speak(
            text, voice,
            [this, run](SpokenSentence &&sentence) {
                // Queued, so the sink is only touched on this object's thread.
                QMetaObject::invokeMethod(
                    this, [this, run, sentence] { TakeSentence(run, sentence); },
                    Qt::QueuedConnection);
                // Waits in 30 ms slices so that a stop is seen soon; returning false makes Speak
                // end.
                while (!run->stop && !run->mayMakeNext.tryAcquire(1, StopCheckMs)) {
                }
                return !run->stop;
            },
            run->stop);
        // Sent whatever the outcome; the problem is empty when all was made or the reading was
        // stopped.
        QMetaObject::invokeMethod(
            this, [this, run, problem] { EndOfMaking(run, problem); }, Qt::QueuedConnection);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // Drops threads already deleted, so the list does not grow over readings.
    mThreads.removeAll(nullptr);
    mThreads.append(thread);
    thread->start();
}

void ReadAloud::Stop() {
    if (!mRun) {
        return;
    }
    mRun->stop = true;
    // Resetting first makes every later event of the old run fail the run != mRun check.
    mRun.reset();
    mSink.Stop();
    emit ended({});
}

void ReadAloud::TakeSentence(const std::shared_ptr<Run> &run, SpokenSentence sentence) {
    if (run != mRun) {
        return;
    }
    mSink.Play(sentence.audio);
    // After the first sentence is queued the sink has one waiting, so the worker may make the
    // second at once.
    AllowNextWhenRoom();
}

// One sentence made ahead of what plays, so that the next follows without a gap.
void ReadAloud::AllowNextWhenRoom() {
    // With one sentence waiting a permit is given; with two, the worker waits for
    // sentenceHandedOver.
    if (mRun && mSink.waitingSentences() <= 1 && mRun->mayMakeNext.available() == 0) {
        mRun->mayMakeNext.release();
    }
}

void ReadAloud::EndOfMaking(const std::shared_ptr<Run> &run, const QString &problem) {
    if (run != mRun) {
        return;
    }
    // If nothing remains to hear, EndIfHeard ends the reading now; otherwise drained will end it.
    run->made = true;
    if (!problem.isEmpty()) {
        mSink.Stop();
        Finish(problem);
        return;
    }
    EndIfHeard();
}

void ReadAloud::EndIfHeard() {
    // Both conditions are needed: a sink that drains between two sentences does not end the
    // reading.
    if (mRun && mRun->made && mSink.silent()) {
        Finish({});
    }
}

void ReadAloud::Fail(const QString &problem) {
    if (mRun) {
        // Stops the worker; Finish resets mRun so its remaining events are dropped.
        mRun->stop = true;
        Finish(problem);
    }
}

void ReadAloud::Finish(const QString &problem) {
    // Reset before emitting, so reading() is false in handlers and a Start from one begins afresh.
    mRun.reset();
    emit ended(problem);
}

}  // namespace quorvane
