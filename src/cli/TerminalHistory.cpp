/*
 * Runs the history's terminal commands: listing matching entries, exporting every entry to a file,
 * and clearing the store. Each command builds a TerminalHistory on the stack, which sends the
 * store's problem messages to the error device and counts them; its destructor settles, so those
 * messages are written before the command returns. A store that is not on ends a command with
 * Unavailable before anything is read or written.
 */
#include "cli/TerminalHistory.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>

#include "cli/TerminalTranslation.h"
#include "common/ExitStatus.h"
#include "history/HistoryExport.h"

namespace quorvane {

using namespace Qt::StringLiterals;

TerminalHistory::TerminalHistory(QIODevice &errors) : mErrors(errors) {
    // Each problem is written as it is delivered and counted, so Settle can report whether any
    // came.
    QObject::connect(&mHistory, &History::problem, [this](const QString &message) {
        WriteLine(mErrors, message);
        ++mProblems;
    });
}

TerminalHistory::~TerminalHistory() {
    Settle();
}

bool TerminalHistory::Settle() {
    // Flushing first means the messages from the writes it finishes are among the posted events
    // sent next.
    mHistory.Flush();
    // The store's messages come as queued calls, which no event loop may run any longer.
    QCoreApplication::sendPostedEvents(&mHistory, QEvent::MetaCall);
    return mProblems == 0;
}

namespace {

QByteArray TextForm(const HistoryEntry &entry) {
    return u"%1  %2  %3\n%4\n%5\n"_s
        .arg(entry.time.toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s),
             DirectionName(entry.direction), entry.service, entry.source, entry.translation)
        .toUtf8();
}

QByteArray JsonForm(const HistoryEntry &entry) {
    const QJsonObject object{{u"time"_s, IsoTime(entry)},
                             {u"direction"_s, DirectionName(entry.direction)},
                             {u"service"_s, entry.service},
                             {u"source"_s, entry.source},
                             {u"translation"_s, entry.translation}};
    // The compact form keeps the object on one line, and the newline ends it: one object a line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// "1 entry", "2 entries".
QString EntriesCounted(qsizetype count) {
    return count == 1 ? u"1 entry"_s : u"%1 entries"_s.arg(count);
}

}  // namespace

int PrintHistory(const QString &text, int limit, bool json, QIODevice &output, QIODevice &errors) {
    TerminalHistory history(errors);
    if (!history.store().IsOn()) {
        return ExitStatus::Unavailable;
    }
    const QList<HistoryEntry> entries = history.store().Find(text, limit);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (json) {
            output.write(JsonForm(entries[i]));
        } else {
            // The empty line between entries comes from a newline put before every entry but the
            // first, so nothing trails the last one.
            output.write((i > 0 ? "\n" : "") + TextForm(entries[i]));
        }
    }
    return ExitStatus::Translated;
}

int ExportHistory(const QString &file, QIODevice &output, QIODevice &errors) {
    // The suffix picks the form without regard to case: "notes.TSV" gives Anki notes, "notes.Csv"
    // CSV, and any other name is a usage error before the store is opened.
    const bool anki = file.endsWith(u".tsv"_s, Qt::CaseInsensitive);
    if (!anki && !file.endsWith(u".csv"_s, Qt::CaseInsensitive)) {
        WriteLine(errors, u"The file's name ends in .tsv (notes for Anki) or .csv."_s);
        return ExitStatus::Usage;
    }
    TerminalHistory history(errors);
    if (!history.store().IsOn()) {
        return ExitStatus::Unavailable;
    }
    QList<HistoryEntry> entries = history.store().Find({});
    // Find gives entries newest first; reversing them puts the oldest first for the file.
    std::reverse(entries.begin(), entries.end());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open, write or commit leaves any earlier file as it was.
    QSaveFile saved(file);
    if (!saved.open(QIODevice::WriteOnly) ||
        saved.write(anki ? AnkiNotes(entries) : CsvTable(entries)) < 0 || !saved.commit()) {
        WriteLine(errors, u"Cannot write %1: %2"_s.arg(file, saved.errorString()));
        return ExitStatus::CannotCreate;
    }
    WriteLine(output, u"%1 written to %2."_s.arg(EntriesCounted(entries.size()), file));
    return ExitStatus::Translated;
}

int ForgetHistory(QIODevice &output, QIODevice &errors) {
    TerminalHistory history(errors);
    if (!history.store().IsOn()) {
        return ExitStatus::Unavailable;
    }
    std::future<int> removed = history.store().Clear();
    // Settle lets the queued clear run before the count is read; if the store reported a problem
    // meanwhile, the run ends with Unavailable and the count is never taken.
    if (!history.Settle()) {
        return ExitStatus::Unavailable;
    }
    WriteLine(output, u"%1 forgotten; the history is empty."_s.arg(EntriesCounted(removed.get())));
    return ExitStatus::Translated;
}

}  // namespace quorvane
