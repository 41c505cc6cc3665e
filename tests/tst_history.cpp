/*
 * Exercises the SQLite-backed History store and the Anki and CSV export functions against real
 * files in a temporary folder. Each test opens a History on one path under that folder and adds
 * entries. Before reading with Find, it either calls Flush or destroys and reopens the store, then
 * checks what came back or inspects the file's bytes and permissions. Helpers build entries, read
 * and write raw bytes, make foreign SQLite files and run SQLite's integrity check, each through a
 * named connection that is removed after use. Other tests start a separate writer program through
 * QProcess to check concurrent writers and a kill mid-write, and a Python process to parse the CSV
 * export.
 */
#include <QtGlobal>
#ifndef Q_OS_WIN
#include <unistd.h>
#endif
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "history/History.h"
#include "history/HistoryExport.h"

using namespace Qt::StringLiterals;
using quorvane::History;
using quorvane::HistoryEntry;
using quorvane::TranslateDirection;

namespace {

// Builds an entry with id 0, the current UTC time, Ja2Ch and the google service, so only source
// and translation vary; tests that check time, direction or service build their entries in full
// instead.
HistoryEntry Entry(const QString &source, const QString &translation = u"译文"_s) {
    return {
        0,          QDateTime::currentDateTimeUtc(), TranslateDirection::Ja2Ch, u"google"_s, source,
        translation};
}

// Keeps the sources in the order Find returned them, so every comparison with an expected list
// checks order as well as content.
QStringList SourcesOf(const QList<HistoryEntry> &entries) {
    QStringList sources;
    for (const HistoryEntry &entry : entries) {
        sources.append(entry.source);
    }
    return sources;
}

// An unopenable file gives an empty array, so a missing file compares equal to an empty one.
QByteArray Contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY returns from this helper only, so a failed open marks the test failed while the caller's
// next lines still run.
void Write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An SQLite file made by someone else: `statements` run on it.
void MakeDatabase(const QString &path, const QStringList &statements) {
    {
        // A connection name of its own keeps this handle apart from the default connection; the
        // inner block destroys the QSqlDatabase before removeDatabase, which Qt needs to drop the
        // connection cleanly.
        QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"made"_s);
        database.setDatabaseName(path);
        QVERIFY(database.open());
        for (const QString &statement : statements) {
            // Every statement must succeed, or the helper stops with the test failed and the file
            // half built.
            QVERIFY(QSqlQuery(database).exec(statement));
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(u"made"_s);
}

// SQLite's integrity check answers "ok" in its first row for a sound file; when the query itself
// fails, the error text is returned instead, so a comparison with "ok" shows the reason.
QString IntegrityOf(const QString &path) {
    QString result;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"check"_s);
        database.setDatabaseName(path);
        // The result of open is not checked: a failure surfaces as the query's error text below.
        database.open();
        QSqlQuery query(database);
        query.exec(u"PRAGMA integrity_check"_s);
        result = query.next() ? query.value(0).toString() : query.lastError().text();
        // Finishing the query releases its statement before the connection is closed and removed.
        query.finish();
        database.close();
    }
    QSqlDatabase::removeDatabase(u"check"_s);
    return result;
}

}  // namespace

class HistoryTest : public QObject {
    Q_OBJECT

private:
    // One temporary folder serves the whole test object; the history file lies two folders below
    // it, and the tests that do not create those folders first rely on History to make them.
    QTemporaryDir mDirectory;
    QString Path() const { return mDirectory.filePath(u"data/quorvane/history.db"_s); }

private slots:
    void init() { QVERIFY(mDirectory.isValid()); }
    // QTemporaryDir::remove deletes the folder itself, so mkpath remakes it; every test function
    // and every data row therefore starts from an empty folder with no history file.
    void cleanup() { QVERIFY(mDirectory.remove() && QDir().mkpath(mDirectory.path())); }

    void textsComeBackByteForByte_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("translation");
        QTest::newRow("kana and hanzi") << u"猫が好きです。"_s << u"我喜欢猫。"_s;
        QTest::newRow("emoji") << u"🐱👨‍👩‍👧 ok"_s << u"😀\U0001F1EF\U0001F1F5"_s;
        QTest::newRow("combining marks") << u"か\u3099き\u309A e\u0301"_s << u"a\u0300\u0316"_s;
        QTest::newRow("control characters")
            << u"a\tb\r\nc\u0001\u001F\u007F"_s << u"line\nline\u2028\u200B"_s;
        QTest::newRow("100,000 characters")
            << QString(100000, u'語') << QString(50000, u'a') + QString(50000, u'字');
    }
    void textsComeBackByteForByte() {
        QFETCH(QString, source);
        QFETCH(QString, translation);
        // Milliseconds and an explicit UTC zone make the comparison fail if storage drops
        // sub-second precision or shifts the time zone.
        const QDateTime time = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89), Qt::UTC);
        {
            History history(Path());
            history.Add({0, time, TranslateDirection::Ch2Ja, u"deepl"_s, source, translation});
        }
        History reopened(Path());
        // An empty search text returns every entry.
        const QList<HistoryEntry> entries = reopened.Find({});
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].source.toUtf8(), source.toUtf8());
        QCOMPARE(entries[0].translation.toUtf8(), translation.toUtf8());
        QCOMPARE(entries[0].time, time);
        QCOMPARE(entries[0].direction, TranslateDirection::Ch2Ja);
        QCOMPARE(entries[0].service, u"deepl"_s);
    }

    void searchFindsAnyPart_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");  // newest first
        QTest::newRow("one hanzi") << u"猫"_s << QStringList{u"黑猫"_s, u"猫が好きです"_s};
        QTest::newRow("one kana") << u"す"_s
                                  << QStringList{u"ありがとうございます"_s, u"猫が好きです"_s};
        QTest::newRow("two hanzi") << u"天气"_s << QStringList{u"今天天气很好"_s};
        QTest::newRow("four kana") << u"りがとう"_s << QStringList{u"ありがとうございます"_s};
        QTest::newRow("in the translation") << u"谢谢"_s << QStringList{u"ありがとうございます"_s};
        QTest::newRow("across a space") << u"d b"_s << QStringList{u"Hello World bar"_s};
        // % and _ are the LIKE wildcards of SQL; if "100%" were a wildcard, it would also find the
        // separate entry "100 の力".
        QTest::newRow("percent is literal") << u"100%"_s << QStringList{u"100%の力"_s};
        QTest::newRow("underscore is literal") << u"a_b"_s << QStringList{u"a_b"_s};
        QTest::newRow("quote") << u"\"引"_s << QStringList{u"他说\"引用\""_s};
        // Matching ignores case for Latin letters, so "hello" finds "Hello World bar".
        QTest::newRow("case") << u"hello"_s << QStringList{u"Hello World bar"_s};
        // Found through the translation, the only text that holds the emoji.
        QTest::newRow("emoji") << u"🐱"_s << QStringList{u"黑猫"_s};
        // Both characters occur in "今天天气很好", but not in this order, so a substring search finds
        // nothing.
        QTest::newRow("order matters") << u"气天"_s << QStringList{};
        QTest::newRow("nothing") << u"犬"_s << QStringList{};
    }
    // Each data row fills a fresh store with the same nine entries, added oldest first, so every
    // expected list runs from the last added entry backward.
    void searchFindsAnyPart() {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        History history(Path());
        for (const auto &[source, translation] :
             {std::pair{u"猫が好きです"_s, u"我喜欢猫"_s},
              std::pair{u"今天天气很好"_s, u"いい天気"_s},
              std::pair{u"ありがとうございます"_s, u"谢谢"_s}, std::pair{u"100%の力"_s, u"全力"_s},
              std::pair{u"100 の力"_s, u"100 个"_s}, std::pair{u"a_b"_s, u"axb"_s},
              std::pair{u"他说\"引用\""_s, u"引用"_s}, std::pair{u"Hello World bar"_s, u"x"_s},
              std::pair{u"黑猫"_s, u"黒い猫🐱"_s}}) {
            history.Add(Entry(source, translation));
        }
        // The tests flush after adding and before any Find on the same open History, treating Add
        // as possibly not yet readable.
        history.Flush();
        QCOMPARE(SourcesOf(history.Find(text)), found);
    }

    void newestFirstWithinTheLimit() {
        History history(Path());
        for (const QString &source : {u"一"_s, u"二"_s, u"三"_s, u"四"_s}) {
            history.Add(Entry(source, u"数字"_s));
        }
        history.Flush();
        // The second argument caps the count: of four entries, a limit of 3 drops the oldest, "一";
        // with the text "数" and a limit of 2, only "四" and "三" remain.
        QCOMPARE(SourcesOf(history.Find({}, 3)), (QStringList{u"四"_s, u"三"_s, u"二"_s}));
        QCOMPARE(SourcesOf(history.Find(u"数"_s, 2)), (QStringList{u"四"_s, u"三"_s}));
    }

    // A removed entry's texts no longer find anything, not even the entry that takes its place.
    void removedEntriesAreForgotten() {
        History history(Path());
        history.Add(Entry(u"留下"_s));
        history.Add(Entry(u"删除"_s));
        history.Flush();
        // value(0) yields a default entry with id 0 when nothing is found, so the next check fails
        // instead of reading past the end of the list.
        const qint64 removed = history.Find(u"删除"_s).value(0).id;
        QVERIFY(removed > 0);
        history.Remove(removed);
        history.Add(Entry(u"新的"_s));
        history.Flush();
        QCOMPARE(SourcesOf(history.Find(u"删"_s)), QStringList{});
        QCOMPARE(SourcesOf(history.Find({})), (QStringList{u"新的"_s, u"留下"_s}));
        // Clear must empty both the plain listing and the text search.
        history.Clear();
        history.Flush();
        QCOMPARE(history.Find({}).size(), 0);
        QCOMPARE(history.Find(u"留"_s).size(), 0);
        // The store must still take and find new entries after a Clear.
        history.Add(Entry(u"之后"_s));
        history.Flush();
        QCOMPARE(SourcesOf(history.Find(u"之"_s)), QStringList{u"之后"_s});
    }

    void fileIsPrivateWithAWriteAheadLog() {
        History history(Path());
        history.Add(Entry(u"私密"_s));
        history.Flush();
        // In write-ahead-log mode SQLite keeps a file with the "-wal" suffix beside the database
        // while it is open.
        QVERIFY(QFile::exists(Path() + u"-wal"_s));
        // An empty notice means the store opened with nothing to report.
        QCOMPARE(history.OpeningNotice(), QString());
#ifdef Q_OS_WIN
        QSKIP("on Windows the user's own folder keeps the file private; there are no mode bits");
#endif
        // The mask takes Qt's owner, group and other bits and leaves out the separate bits for the
        // current user; of those kept, only owner read and write may be set.
        QCOMPARE(QFile::permissions(Path()) & 0x7077,  // the owner's, the group's and the others'
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(QFile::permissions(Path() + u"-wal"_s) &
                     0x7077,  // the owner's, the group's and the others'
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void twoProcessesLoseNoEntry() {
        // The folder exists before either writer starts, so both open the same file path from the
        // outset.
        QDir().mkpath(QFileInfo(Path()).absolutePath());
        QProcess first;
        QProcess second;
        // HISTORY_WRITER is a program path given to the build; each writer gets the database path,
        // an entry count and a label that the later searches look for.
        first.start(QStringLiteral(HISTORY_WRITER), {Path(), u"150"_s, u"first"_s});
        second.start(QStringLiteral(HISTORY_WRITER), {Path(), u"150"_s, u"second"_s});
        for (QProcess *writer : {&first, &second}) {
            QVERIFY(writer->waitForFinished(60000));
            // Any output on standard error fails the test, as does a non-zero exit code.
            QCOMPARE(QString::fromUtf8(writer->readAllStandardError()), QString());
            QCOMPARE(writer->exitCode(), 0);
        }
        History history(Path());
        // 150 entries from each writer and 300 in all means no entry was lost or doubled while the
        // two wrote at once.
        QCOMPARE(history.Find(u"first "_s).size(), 150);
        QCOMPARE(history.Find(u"second "_s).size(), 150);
        QCOMPARE(history.Find({}).size(), 300);
        QCOMPARE(IntegrityOf(Path()), u"ok"_s);
    }

    void killDuringAWriteLosesAtMostThatEntry() {
        QProcess writer;
        // Started with a count of 0, the writer is not awaited; the test reads the number of
        // entries written from each line it prints and kills it once that number reaches 40.
        writer.start(QStringLiteral(HISTORY_WRITER), {Path(), u"0"_s, u"killed"_s});
        int written = 0;
        // Reads lines as they arrive until one reports 40 or more, or until ten seconds pass with
        // no output.
        while (written < 40 && writer.waitForReadyRead(10000)) {
            while (writer.canReadLine()) {
                written = writer.readLine().trimmed().toInt();
            }
        }
        writer.kill();
        QVERIFY(writer.waitForFinished(10000));
        // Lines still buffered when the process died may report a higher count, so the largest
        // number seen is kept.
        for (const QByteArray &line : writer.readAllStandardOutput().split('\n')) {
            written = std::max(written, line.trimmed().toInt());
        }
        QVERIFY(written >= 40);
        QCOMPARE(IntegrityOf(Path()), u"ok"_s);
        History history(Path());
        QCOMPARE(history.OpeningNotice(), QString());
        const qsizetype kept = history.Find(u"killed "_s).size();
        // The kill may land after an entry is stored but before its line is printed, so one entry
        // more than reported may survive, but never fewer than reported.
        QVERIFY2(kept >= written && kept <= written + 1, qPrintable(QString::number(kept)));
        // After a killed writer, the store must still accept and find a new entry.
        history.Add(Entry(u"after the kill"_s));
        history.Flush();
        QCOMPARE(history.Find(u"after"_s).size(), 1);
    }

    void damagedOrForeignFileIsMovedAside_data() {
        QTest::addColumn<bool>("sqlite");
        QTest::addColumn<QByteArray>("garbage");
        QTest::newRow("not a database") << false << QByteArray(4096, '\x5a');
        // Starts like an SQLite header but ends after 18 bytes.
        QTest::newRow("a truncated header") << false << QByteArray("SQLite format 3\0\x10", 18);
        // A sound SQLite file whose tables are not History's; garbage stays empty because
        // MakeDatabase builds this file.
        QTest::newRow("another program's database") << true << QByteArray();
    }
    void damagedOrForeignFileIsMovedAside() {
        QFETCH(bool, sqlite);
        QFETCH(QByteArray, garbage);
        QDir().mkpath(QFileInfo(Path()).absolutePath());
        if (sqlite) {
            MakeDatabase(Path(), {u"CREATE TABLE notes (text TEXT)"_s,
                                  u"INSERT INTO notes VALUES ('mine')"_s});
        } else {
            Write(Path(), garbage);
        }
        // The bytes are read before History opens, so the test can show that the file moved aside
        // keeps them unchanged.
        const QByteArray before = Contents(Path());
        History history(Path());
        // After moving the bad file aside, History starts a fresh file and is on.
        QVERIFY(history.IsOn());
        // Only names whose suffix after "damaged-" holds digits, T and Z alone count, and exactly
        // one such file must exist.
        const QStringList aside =
            QDir(QFileInfo(Path()).absolutePath())
                .entryList({u"history.db.damaged-*"_s}, QDir::Files)
                .filter(QRegularExpression(u"^history\\.db\\.damaged-[0-9TZ]+$"_s));
        QCOMPARE(aside.size(), 1);
        QCOMPARE(Contents(QFileInfo(Path()).absolutePath() + u'/' + aside[0]), before);
        // The notice names the file moved aside.
        QVERIFY(history.OpeningNotice().contains(aside[0]));
        history.Add(Entry(u"重新开始"_s));
        history.Flush();
        QCOMPARE(SourcesOf(history.Find(u"开始"_s)), QStringList{u"重新开始"_s});
    }

    // Whoever connects right after making the store hears of its opening.
    void openingNoticeIsSignalledOnce() {
        // A plain file named "data" stands where the folder should be, so opening fails and there
        // is a notice to send.
        Write(mDirectory.filePath(u"data"_s), "a file");
        History history(Path());
        QSignalSpy problems(&history, &History::problem);
        history.Add(Entry(u"一"_s));
        history.Add(Entry(u"二"_s));
        QVERIFY(problems.wait(5000));
        // Waiting 50 ms more after the first signal gives a second one time to arrive; the two
        // Adds must not repeat the notice.
        QTest::qWait(50);
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems[0][0].toString(), history.OpeningNotice());
    }

    void newerSchemaIsLeftUntouched() {
        QDir().mkpath(QFileInfo(Path()).absolutePath());
        // A table that is not History's and a user_version of 2 make the file look like one from a
        // newer schema.
        MakeDatabase(Path(), {u"CREATE TABLE entries (id INTEGER PRIMARY KEY, later TEXT)"_s,
                              u"PRAGMA user_version=2"_s});
        const QByteArray before = Contents(Path());
        {
            History history(Path());
            QVERIFY(!history.IsOn());
            QVERIFY(history.OpeningNotice().contains(u"较新版本"_s));
            // Add and Clear must write nothing to a store that is off; the byte comparison after
            // the scope checks the file is unchanged.
            history.Add(Entry(u"不写"_s));
            history.Clear();
            QCOMPARE(history.Find({}).size(), 0);
        }
        QCOMPARE(Contents(Path()), before);
    }

    void unwritablePlaceTurnsHistoryOffWithAMessage() {
        // A file where the folder should be stops even the superuser.
        Write(mDirectory.filePath(u"data"_s), "a file");
        History history(Path());
        // History stays off rather than failing, and both phrases of the notice are required.
        QVERIFY(!history.IsOn());
        QVERIFY(history.OpeningNotice().contains(u"无法写入"_s));
        QVERIFY(history.OpeningNotice().contains(u"翻译照常进行"_s));
        history.Add(Entry(u"丢失"_s));
        QCOMPARE(history.Find({}).size(), 0);
    }

    void readOnlyFolderTurnsHistoryOffWithAMessage() {
#ifdef Q_OS_WIN
        QSKIP("Windows lets a program write into a folder whose read-only attribute is set");
#else
        if (geteuid() == 0) {
            QSKIP("the superuser writes into a read-only folder");
        }
#endif
        const QString folder = QFileInfo(Path()).absolutePath();
        QDir().mkpath(folder);
        // Owner read and execute only: the folder can be listed and entered but not written.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        History history(Path());
        QVERIFY(!history.IsOn());
        QVERIFY(history.OpeningNotice().contains(u"没有写入权限"_s));
        // Write permission is restored so cleanup can remove the folder.
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void ankiNotesKeepEachTextInItsField() {
        const QList<HistoryEntry> entries{
            {0, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC), TranslateDirection::Ja2Ch,
             u"google"_s, u"一行目\n二行目\tタブ"_s, u"<b>&\"x\"</b>"_s},
            {0, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 6), Qt::UTC), TranslateDirection::Ch2Ja,
             u"deepl"_s, u"\"开头的引号"_s, u"a\r\nb"_s}};
        const QList<QByteArray> lines = AnkiNotes(entries).split('\n');
        QCOMPARE(lines.size(), 6);  // three header lines, two notes, and the final line end
        // Joined without their line ends, the three header lines are checked in one comparison.
        QCOMPARE(lines[0] + lines[1] + lines[2], "#separator:tab#html:true#tags column:3");
        // Inside a field a newline becomes <br>, a tab becomes &#9; and HTML characters become
        // entities, so each text stays within its tab-separated field; the third field holds the
        // tags.
        QCOMPARE(lines[3],
                 u"一行目<br>二行目&#9;タブ\t&lt;b&gt;&amp;&quot;x&quot;&lt;/b&gt;\t"
                 u"quorvane ja2ch google"_s.toUtf8());
        // A CRLF pair becomes a single <br>, and a leading double quote becomes &quot;.
        QCOMPARE(lines[4], u"&quot;开头的引号\ta<br>b\tquorvane ch2ja deepl"_s.toUtf8());
        QCOMPARE(lines[5], QByteArray());
    }

    // Anki skips a line that begins with # as a comment: a note whose source begins with one
    // stays a note, its # written as the character reference &#35;, which Anki's HTML fields show
    // as #.
    void ankiNotesKeepANoteWhoseSourceBeginsWithHash() {
        const QList<HistoryEntry> entries{Entry(u"#タグ 付き"_s, u"#标签"_s),
                                          Entry(u"＃全角と #途中"_s)};
        const QList<QByteArray> lines = AnkiNotes(entries).split('\n');
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[3], u"&#35;タグ 付き\t&#35;标签\tquorvane ja2ch google"_s.toUtf8());
        // Only an ASCII # at the very start is escaped; a full-width ＃, and a # later in the text,
        // stay as written.
        QCOMPARE(lines[4], u"＃全角と #途中\t译文\tquorvane ja2ch google"_s.toUtf8());
        QCOMPARE(quorvane::AnkiField(u"#"_s), u"&#35;"_s);
    }

    // Spreadsheet programs take a CSV file without a byte-order mark for their system's code
    // page; the UTF-8 one is EF BB BF. Anki's notes go without.
    void csvBeginsWithTheByteOrderMarkAndAnkiNotesDoNot() {
        const QList<HistoryEntry> entries{Entry(u"猫"_s)};
        // The byte-order mark comes first and is followed directly by the header row, whose first
        // column is time.
        QVERIFY(CsvTable(entries).startsWith("\xEF\xBB\xBFtime,"));
        QVERIFY(AnkiNotes(entries).startsWith("#separator:tab\n"));
    }

    // Python's csv module reads back every field as it was.
    void csvReadsBackThroughARealParser() {
#ifdef Q_OS_WIN
        QSKIP("Python reads the table back in the Linux build; Wine has none at hand");
#endif
        const QList<HistoryEntry> entries{
            {0, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC), TranslateDirection::Ja2Ch,
             u"google"_s, u"a,b \"引用\"\n第二行"_s, u"逗号，, 🐱"_s},
            {0, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 6), Qt::UTC), TranslateDirection::Ch2Ja,
             u"deepl"_s, u"\r\n"_s, u""_s}};
        const QString file = mDirectory.filePath(u"export.csv"_s);
        QFile csv(file);
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write(CsvTable(entries));
        csv.close();
        QProcess python;
        // Opening with utf-8-sig drops a leading byte-order mark, and strict=True makes a
        // malformed field raise an error that reaches standard error.
        python.start(u"python3"_s,
                     {u"-c"_s,
                      u"import csv, json, sys\n"
                      u"with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                      u"    print(json.dumps(list(csv.reader(f, strict=True))))"_s,
                      file});
        QVERIFY(python.waitForFinished(30000));
        QCOMPARE(python.readAllStandardError(), QByteArray());
        const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
        // One header row and two entries: fields holding commas, quotes and line breaks must not
        // split into extra rows.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(
            rows[0].toArray().toVariantList(),
            (QVariantList{u"time"_s, u"direction"_s, u"service"_s, u"source"_s, u"translation"_s}));
        for (int i = 0; i < 2; ++i) {
            const HistoryEntry &entry = entries[i];
            // Each field must equal what was given: the time in ISO form, the direction through
            // DirectionName, and the texts unchanged, including the empty translation.
            QCOMPARE(rows[i + 1].toArray().toVariantList(),
                     (QVariantList{entry.time.toString(Qt::ISODate), DirectionName(entry.direction),
                                   entry.service, entry.source, entry.translation}));
        }
        // A UTC time is written with a trailing Z and no fractional seconds.
        QCOMPARE(rows[1].toArray()[0].toString(), u"2026-01-02T03:04:05Z"_s);
    }
};

QTEST_GUILESS_MAIN(HistoryTest)
#include "tst_history.moc"
