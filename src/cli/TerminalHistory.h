#pragma once

#include <QIODevice>
#include <QString>

#include "history/History.h"

namespace quorvane {

// The history as a run from a terminal uses it: the store's messages go to `errors`, each once,
// by the time the run ends.
class TerminalHistory {
public:
    explicit TerminalHistory(QIODevice &errors);
    // Writes what is queued, and its messages.
    ~TerminalHistory();
    TerminalHistory(const TerminalHistory &) = delete;
    TerminalHistory &operator=(const TerminalHistory &) = delete;

    History &store() { return mHistory; }
    // Writes what is queued, then the messages that came. Whether none did.
    bool Settle();

private:
    QIODevice &mErrors;
    History mHistory;
    int mProblems = 0;
};

// --history [TEXT]: the entries that hold `text` on `output`, newest first, at most `limit` of
// them (all for a negative one): a line "YYYY-MM-DD HH:MM  DIRECTION  SERVICE", the source and the
// translation, and an empty line between entries; or, with `json`, an object a line.
int PrintHistory(const QString &text, int limit, bool json, QIODevice &output, QIODevice &errors);
// --export-history FILE: every entry, oldest first, as Anki's notes for a name ending in .tsv,
// as CSV for one ending in .csv.
int ExportHistory(const QString &file, QIODevice &output, QIODevice &errors);
// --forget-history: every entry removed, and how many were.
int ForgetHistory(QIODevice &output, QIODevice &errors);

}  // namespace quorvane
