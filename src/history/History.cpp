#include "history/History.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>

#include "common/UserFolders.h"

namespace quorvane {

using namespace Qt::StringLiterals;

namespace {

constexpr int kSchemaVersion = 1;
// How long a write, or the opening, waits for another process to let go of the file.
constexpr int kBusyMilliseconds = 10000;
constexpr int kBusyRetryMilliseconds = 20;

// SQLite's primary result codes that the messages tell apart.
constexpr int kSqlitePermission = 3;
constexpr int kSqliteBusy = 5;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteFull = 13;
constexpr int kSqliteCannotOpen = 14;
constexpr int kSqliteNotADatabase = 26;

// The texts are indexed a character a token, each written as its code point in hexadecimal, so
// that a phrase of tokens finds any run of characters, one or more, whatever they are.
const QString kSchema[] = {
    u"CREATE TABLE IF NOT EXISTS entries (id INTEGER PRIMARY KEY, time INTEGER NOT NULL, "
    u"direction TEXT NOT NULL, service TEXT NOT NULL, source TEXT NOT NULL, "
    u"translation TEXT NOT NULL)"_s,
    u"CREATE VIRTUAL TABLE IF NOT EXISTS entry_characters USING fts5(source, translation, "
    u"content='', columnsize=0, tokenize='unicode61 remove_diacritics 0')"_s,
};

QString CharacterTokens(const QString &text) {
    QString tokens;
    tokens.reserve(text.size() * 6);
    for (const char32_t character : text.toCaseFolded().toUcs4()) {
        if (!tokens.isEmpty()) {
            tokens += u' ';
        }
        tokens += QString::number(character, 16);
    }
    return tokens;
}

int PrimaryCode(const QSqlError &error) {
    return error.nativeErrorCode().toInt() & 0xff;
}

bool IsDamage(const QSqlError &error) {
    const int code = PrimaryCode(error);
    return code == kSqliteCorrupt || code == kSqliteNotADatabase;
}

// Why a write to the file at `path` failed, in the user's words.
QString WriteFailure(const QString &path, const QSqlError &error) {
    QString why;
    switch (PrimaryCode(error)) {
        case kSqliteFull:
            why = u"磁盘已满"_s;
            break;
        case kSqlitePermission:
        case kSqliteReadOnly:
        case kSqliteCannotOpen:
            why = u"没有写入权限"_s;
            break;
        default:
            why = error.databaseText();
    }
    return u"翻译历史无法写入 %1：%2；翻译照常进行"_s.arg(QDir::toNativeSeparators(path), why);
}

// A query that has run, or the error it failed with.
struct Ran {
    QSqlQuery query;
    QSqlError error{};
    bool ok() const { return error.type() == QSqlError::NoError; }
};

Ran Run(const QSqlDatabase &database, const QString &statement, const QVariantList &values = {}) {
    Ran ran{QSqlQuery(database)};
    ran.query.setForwardOnly(true);
    if (!ran.query.prepare(statement)) {
        ran.error = ran.query.lastError();
        return ran;
    }
    for (const QVariant &value : values) {
        ran.query.addBindValue(value);
    }
    if (!ran.query.exec()) {
        ran.error = ran.query.lastError();
    }
    return ran;
}

// Runs `statements` in one write transaction, taken at once so that another process's write is
// waited for instead of failing midway. The first error, if any.
template <typename Statements>
QSqlError InWriteTransaction(const QSqlDatabase &database, Statements statements) {
    if (Ran begun = Run(database, u"BEGIN IMMEDIATE"_s); !begun.ok()) {
        return begun.error;
    }
    QSqlError error = statements();
    if (error.type() == QSqlError::NoError) {
        error = Run(database, u"COMMIT"_s).error;
    }
    if (error.type() != QSqlError::NoError) {
        Run(database, u"ROLLBACK"_s);
    }
    return error;
}

QSqlDatabase OpenConnection(const QString &name, const QString &path) {
    QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
    database.setDatabaseName(path);
    database.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(kBusyMilliseconds));
    database.open();
    return database;
}

QString NewConnectionName() {
    static std::atomic<int> count = 0;
    return u"quorvane-history-%1"_s.arg(count++);
}

// What a file holds: its schema's version, and whether it has tables that are not ours.
struct FileState {
    int version = 0;
    bool foreign = false;
    QSqlError error{};
};

FileState StateOf(const QSqlDatabase &database) {
    Ran state = Run(database,
                    u"SELECT (SELECT user_version FROM pragma_user_version), "
                    u"(SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND "
                    u"name NOT LIKE 'sqlite%' AND name NOT LIKE 'entry_characters%' AND "
                    u"name <> 'entries')"_s);
    if (!state.ok() || !state.query.next()) {
        return {0, false, state.error};
    }
    return {state.query.value(0).toInt(), state.query.value(1).toInt() > 0};
}

HistoryEntry EntryOf(const QSqlQuery &query) {
    return {query.value(0).toLongLong(),
            QDateTime::fromMSecsSinceEpoch(query.value(1).toLongLong(), Qt::UTC),
            query.value(2).toString() == u"ch2ja" ? TranslateDirection::Ch2Ja
                                                  : TranslateDirection::Ja2Ch,
            query.value(3).toString(),
            query.value(4).toString(),
            query.value(5).toString()};
}

}  // namespace

HistoryEntry EntryOfNow(TranslateDirection direction, const QString &service, const QString &source,
                        const QString &translation) {
    return {0, QDateTime::currentDateTimeUtc(), direction, service, source, translation};
}

QString DirectionName(TranslateDirection direction) {
    return direction == TranslateDirection::Ja2Ch ? u"ja2ch"_s : u"ch2ja"_s;
}

QString DefaultHistoryPath() {
    return DataFolder() + u"/history.db"_s;
}

// The writer's side, used on its thread only.
class HistoryWriter {
public:
    HistoryWriter(History &history, QString path)
        : mHistory(history), mPath(std::move(path)), mConnection(NewConnectionName()) {}

    ~HistoryWriter() { Close(); }

    void Open();
    void Add(const HistoryEntry &entry);
    void Remove(qint64 id);
    // The entries removed.
    int Clear();
    void Close();

    bool on = false;
    QString notice;

private:
    enum class Opening { Opened, Damaged, Newer, Busy, Failed };
    Opening OpenWaiting();
    Opening OpenFile();
    Opening Failure(const QSqlError &error);
    Opening Prepare(const QSqlDatabase &database);
    void MoveAside();
    void Report(const QSqlError &error);
    void Tell(const QString &message);

    History &mHistory;
    const QString mPath;
    const QString mConnection;
    bool mFailing = false;  // the last write failed, and was reported
    QSqlError mBusy;        // why the last try to open found the file busy
};

void HistoryWriter::Open() {
    Opening opening = OpenWaiting();
    if (opening == Opening::Damaged) {
        MoveAside();
        opening = OpenWaiting();
    }
    on = opening == Opening::Opened;
    if (opening == Opening::Newer) {
        notice = u"翻译历史 %1 由较新版本的 Quorvane 写成，已保持原样；本次不记录历史"_s.arg(
            QDir::toNativeSeparators(mPath));
    }
    if (!notice.isEmpty()) {
        Tell(notice);
    }
}

// SQLite answers "busy" at once, without waiting, where waiting could deadlock: while another
// process makes the file or turns on its log. That lasts moments, so the opening is tried again.
HistoryWriter::Opening HistoryWriter::OpenWaiting() {
    QElapsedTimer waited;
    waited.start();
    Opening opening = OpenFile();
    while (opening == Opening::Busy && waited.elapsed() < kBusyMilliseconds) {
        Close();
        QThread::msleep(kBusyRetryMilliseconds);
        opening = OpenFile();
    }
    if (opening == Opening::Busy) {
        notice = WriteFailure(mPath, mBusy);
        return Opening::Failed;
    }
    return opening;
}

// Why the opening failed, told unless it is tried again.
HistoryWriter::Opening HistoryWriter::Failure(const QSqlError &error) {
    if (PrimaryCode(error) == kSqliteBusy) {
        mBusy = error;
        return Opening::Busy;
    }
    notice = WriteFailure(mPath, error);
    return Opening::Failed;
}

HistoryWriter::Opening HistoryWriter::OpenFile() {
    const QFileInfo file(mPath);
    QFile created(mPath);
    // Made by us before SQLite opens it, so that it is never readable by others; SQLite gives
    // its log the same mode.
    if (!QDir().mkpath(file.absolutePath()) ||
        (!file.exists() &&
         !created.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
         !file.exists())) {
        notice = u"翻译历史无法写入 %1：没有写入权限；翻译照常进行"_s.arg(
            QDir::toNativeSeparators(mPath));
        return Opening::Failed;
    }
    created.close();
    QSqlDatabase database = OpenConnection(mConnection, mPath);
    if (!database.isOpen()) {
        return Failure(database.lastError());
    }
    return Prepare(database);
}

HistoryWriter::Opening HistoryWriter::Prepare(const QSqlDatabase &database) {
    // Looked at before anything is changed: a newer or a foreign file is left as it was.
    FileState state = StateOf(database);
    if (state.error.type() != QSqlError::NoError) {
        if (IsDamage(state.error)) {
            return Opening::Damaged;
        }
        return Failure(state.error);
    }
    if (state.version > kSchemaVersion) {
        return Opening::Newer;
    }
    if (state.foreign) {
        return Opening::Damaged;
    }
    if (Ran wal = Run(database, u"PRAGMA journal_mode=WAL"_s); !wal.ok()) {
        return IsDamage(wal.error) ? Opening::Damaged : Failure(wal.error);
    }
    Run(database, u"PRAGMA synchronous=NORMAL"_s);
    Run(database, u"PRAGMA secure_delete=ON"_s);
    // Another process may be making the tables at the same time: looked at again inside the
    // transaction.
    const QSqlError error = InWriteTransaction(database, [&] {
        state = StateOf(database);
        if (state.error.type() != QSqlError::NoError || state.foreign ||
            state.version == kSchemaVersion) {
            return state.error;
        }
        for (const QString &statement : kSchema) {
            if (Ran created = Run(database, statement); !created.ok()) {
                return created.error;
            }
        }
        return Run(database, u"PRAGMA user_version=%1"_s.arg(kSchemaVersion)).error;
    });
    if (state.foreign || IsDamage(error)) {
        return Opening::Damaged;
    }
    if (error.type() != QSqlError::NoError) {
        return Failure(error);
    }
    // A file that says it is ours but lacks its tables is damaged too.
    Ran tables = Run(database,
                     u"SELECT count(*) FROM sqlite_schema "
                     u"WHERE name IN ('entries', 'entry_characters')"_s);
    if (!tables.ok() || !tables.query.next() || tables.query.value(0).toInt() != 2) {
        return Opening::Damaged;
    }
    return Opening::Opened;
}

void HistoryWriter::MoveAside() {
    Close();
    const QString aside =
        mPath + u".damaged-"_s + QDateTime::currentDateTimeUtc().toString(u"yyyyMMddTHHmmsszzzZ"_s);
    QFile::rename(mPath, aside);
    for (const QString &log : {u"-wal"_s, u"-shm"_s}) {
        QFile::rename(mPath + log, aside + log);
    }
    notice = u"翻译历史文件已损坏或不属于 Quorvane，已移至 %1，并新建了历史"_s.arg(
        QDir::toNativeSeparators(aside));
}

// The message goes to the store's own thread, after whatever made the store.
void HistoryWriter::Tell(const QString &message) {
    QMetaObject::invokeMethod(
        &mHistory, [history = &mHistory, message] { emit history->problem(message); },
        Qt::QueuedConnection);
}

void HistoryWriter::Report(const QSqlError &error) {
    if (error.type() == QSqlError::NoError) {
        mFailing = false;
        QMetaObject::invokeMethod(
            &mHistory, [history = &mHistory] { emit history->changed(); }, Qt::QueuedConnection);
        return;
    }
    if (!mFailing) {
        mFailing = true;
        Tell(WriteFailure(mPath, error));
    }
}

void HistoryWriter::Add(const HistoryEntry &entry) {
    if (!on) {
        return;
    }
    const QSqlDatabase database = QSqlDatabase::database(mConnection, false);
    Report(InWriteTransaction(database, [&] {
        Ran inserted = Run(database,
                           u"INSERT INTO entries (time, direction, service, source, translation) "
                           u"VALUES (?, ?, ?, ?, ?)"_s,
                           {entry.time.toMSecsSinceEpoch(), DirectionName(entry.direction),
                            entry.service, entry.source, entry.translation});
        if (!inserted.ok()) {
            return inserted.error;
        }
        return Run(database,
                   u"INSERT INTO entry_characters (rowid, source, translation) VALUES (?, ?, ?)"_s,
                   {inserted.query.lastInsertId(), CharacterTokens(entry.source),
                    CharacterTokens(entry.translation)})
            .error;
    }));
}

void HistoryWriter::Remove(qint64 id) {
    if (!on) {
        return;
    }
    const QSqlDatabase database = QSqlDatabase::database(mConnection, false);
    Report(InWriteTransaction(database, [&] {
        Ran texts = Run(database, u"SELECT source, translation FROM entries WHERE id = ?"_s, {id});
        if (!texts.ok() || !texts.query.next()) {
            return texts.error;
        }
        // A table without its own copy of the texts forgets their tokens by being told them.
        const QVariantList forgotten{id, CharacterTokens(texts.query.value(0).toString()),
                                     CharacterTokens(texts.query.value(1).toString())};
        texts.query.finish();
        if (Ran unindexed = Run(database,
                                u"INSERT INTO entry_characters (entry_characters, rowid, source, "
                                u"translation) VALUES ('delete', ?, ?, ?)"_s,
                                forgotten);
            !unindexed.ok()) {
            return unindexed.error;
        }
        return Run(database, u"DELETE FROM entries WHERE id = ?"_s, {id}).error;
    }));
}

int HistoryWriter::Clear() {
    if (!on) {
        return 0;
    }
    const QSqlDatabase database = QSqlDatabase::database(mConnection, false);
    int removed = 0;
    const QSqlError error = InWriteTransaction(database, [&] {
        Ran emptied = Run(database, u"DELETE FROM entries"_s);
        if (!emptied.ok()) {
            return emptied.error;
        }
        removed = emptied.query.numRowsAffected();
        return Run(database,
                   u"INSERT INTO entry_characters (entry_characters) VALUES ('delete-all')"_s)
            .error;
    });
    Report(error);
    // What was removed leaves no trace in the file's free pages or its log either.
    if (error.type() == QSqlError::NoError) {
        Run(database, u"VACUUM"_s);
        Run(database, u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
        return removed;
    }
    return 0;
}

void HistoryWriter::Close() {
    if (QSqlDatabase::contains(mConnection)) {
        QSqlDatabase::database(mConnection, false).close();
        QSqlDatabase::removeDatabase(mConnection);
    }
}

History::History(const QString &path) : mPath(path), mWriter(new HistoryWriter(*this, path)) {
    mThread.setObjectName(u"history"_s);
    mWriterContext.moveToThread(&mThread);
    mThread.start();
    std::shared_ptr<std::promise<void>> opened = std::make_shared<std::promise<void>>();
    mOpening = opened->get_future().share();
    Queue([writer = mWriter.get(), opened] {
        writer->Open();
        opened->set_value();
    });
}

History::~History() {
    QMetaObject::invokeMethod(
        &mWriterContext, [writer = mWriter.get()] { writer->Close(); },
        Qt::BlockingQueuedConnection);
    mThread.quit();
    mThread.wait();
    if (!mReadConnection.isEmpty()) {
        QSqlDatabase::database(mReadConnection, false).close();
        QSqlDatabase::removeDatabase(mReadConnection);
    }
}

template <typename Work>
void History::Queue(Work work) {
    QMetaObject::invokeMethod(&mWriterContext, std::move(work), Qt::QueuedConnection);
}

void History::Add(const HistoryEntry &entry) {
    Queue([writer = mWriter.get(), entry] { writer->Add(entry); });
}

void History::Remove(qint64 id) {
    Queue([writer = mWriter.get(), id] { writer->Remove(id); });
}

std::future<int> History::Clear() {
    auto removed = std::make_shared<std::promise<int>>();
    std::future<int> count = removed->get_future();
    Queue([writer = mWriter.get(), removed] { removed->set_value(writer->Clear()); });
    return count;
}

void History::Flush() {
    QMetaObject::invokeMethod(
        &mWriterContext, [] {}, Qt::BlockingQueuedConnection);
}

bool History::IsOn() const {
    mOpening.wait();
    return mWriter->on;
}

QString History::OpeningNotice() const {
    mOpening.wait();
    return mWriter->notice;
}

QSqlDatabase History::ReadConnection() {
    if (mReadConnection.isEmpty()) {
        mReadConnection = NewConnectionName();
        return OpenConnection(mReadConnection, mPath);
    }
    return QSqlDatabase::database(mReadConnection, false);
}

QList<HistoryEntry> History::Find(const QString &text, int limit) {
    if (!IsOn()) {
        return {};
    }
    const QString columns = u"SELECT id, time, direction, service, source, translation "_s;
    const QString tokens = CharacterTokens(text);
    // The index gives the newest matches first, and stops at the limit.
    Ran found =
        tokens.isEmpty()
            ? Run(ReadConnection(), columns + u"FROM entries ORDER BY id DESC LIMIT ?"_s, {limit})
            : Run(ReadConnection(),
                  columns +
                      u"FROM entries WHERE id IN (SELECT rowid FROM entry_characters "
                      u"WHERE entry_characters MATCH ? ORDER BY rowid DESC LIMIT ?) "
                      u"ORDER BY id DESC"_s,
                  {u'"' + tokens + u'"', limit});
    QList<HistoryEntry> entries;
    while (found.query.next()) {
        entries.append(EntryOf(found.query));
    }
    return entries;
}

}  // namespace quorvane
