#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QThread>
#include <future>
#include <memory>

#include "translation/TranslateDirection.h"

namespace quorvane {

// One translation as the history keeps it.
struct HistoryEntry {
    qint64 id = 0;     // given by the store; 0 for an entry not yet written
    QDateTime time{};  // UTC
    TranslateDirection direction = TranslateDirection::Ja2Ch;
    QString service{};
    QString source{};
    QString translation{};
};

// A translation that ended now.
HistoryEntry EntryOfNow(TranslateDirection direction, const QString &service, const QString &source,
                        const QString &translation);

// "ja2ch" or "ch2ja", as the command line names the directions.
QString DirectionName(TranslateDirection direction);

// $XDG_DATA_HOME/quorvane/history.db
QString DefaultHistoryPath();

class HistoryWriter;

// The translations kept in an SQLite file (write-ahead log, mode 0600). The file is opened, and
// every entry written, removed or cleared, by one connection on a thread of its own, in the
// order asked: the caller never waits on the disk. Reads run on the calling thread's own
// connection, always the same thread. A damaged or foreign file is moved aside and a new one
// started; a file of a newer schema is left untouched and the history is off; a write that fails
// is reported and lost, and the next is tried.
class History : public QObject {
    Q_OBJECT

public:
    explicit History(const QString &path = DefaultHistoryPath());
    // Writes what is queued first.
    ~History() override;

    const QString &path() const { return mPath; }

    void Add(const HistoryEntry &entry);
    void Remove(qint64 id);
    // Removes every entry; the future gives how many were removed, 0 when none could be.
    std::future<int> Clear();
    // Returns once every write asked for before has been done.
    void Flush();

    // Whether the file was opened and is used; waits for the opening.
    bool IsOn() const;
    // What the opening had to say: why the history is off, or that a damaged file was moved
    // aside; "" when there was nothing to say. Waits for the opening.
    QString OpeningNotice() const;

    // The entries whose source or translation holds `text` anywhere, regardless of case, newest
    // first; all of them for "". At most `limit` of them, all for a negative one. Waits for the
    // opening, not for the writes still queued: what they write is read once it is written.
    QList<HistoryEntry> Find(const QString &text, int limit = -1);

signals:
    // A message for the user: the opening's notice, or why a write failed (once until one
    // succeeds). Emitted on the store's own thread, from its event loop.
    void problem(const QString &message);
    // An entry was written or removed, or all were. Emitted as `problem` is.
    void changed();

private:
    template <typename Work>
    void Queue(Work work);
    QSqlDatabase ReadConnection();

    QString mPath;
    QThread mThread;
    QObject mWriterContext;  // lives on mThread, where the writer's work is queued
    std::unique_ptr<HistoryWriter> mWriter;
    std::shared_future<void> mOpening;
    QString mReadConnection;
};

}  // namespace quorvane
