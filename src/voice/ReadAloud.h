#pragma once

#include <QObject>
#include <QPointer>
#include <QThread>
#include <memory>

#include "voice/SoundSink.h"
#include "voice/Speech.h"

namespace quorvane {

// Reads a text aloud without holding its caller: sentences are made on a thread of their own, one
// ahead of what plays, and heard through a sink. One reading at a time.
class ReadAloud : public QObject {
    Q_OBJECT
public:
    explicit ReadAloud(SoundSink &sink, QObject *parent = nullptr);
    ~ReadAloud() override;

    // Starts reading `text` with `voice`, in place of any reading under way.
    void Start(const QString &text, const Voice &voice);
    // Ends the reading under way, silently.
    void Stop();
    bool reading() const { return mRun != nullptr; }

signals:
    // The reading is over: all heard, stopped, or cut short by `problem`.
    void ended(const QString &problem);

private:
    struct Run;
    void TakeSentence(const std::shared_ptr<Run> &run, SpokenSentence sentence);
    void AllowNextWhenRoom();
    void EndOfMaking(const std::shared_ptr<Run> &run, const QString &problem);
    void EndIfHeard();
    void Fail(const QString &problem);
    void Finish(const QString &problem);

    SoundSink &mSink;
    std::shared_ptr<Run> mRun;
    // The threads of this reading and of those stopped, which may still be ending.
    QList<QPointer<QThread>> mThreads;
};

}  // namespace quorvane
