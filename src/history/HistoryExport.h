#pragma once

#include <QList>
#include <QString>

#include "history/History.h"

namespace quorvane {

// A text as one field of a note that Anki imports from tab-separated lines: escaped as HTML, a line
// break written <br>, a tab &#9; and a # that would begin the line, which Anki takes for a
// comment, &#35;.
QString AnkiField(const QString &text);

// Entries as tab-separated notes for Anki: the header lines that tell Anki the separator, that
// the fields are HTML and that the third column holds the tags; then a line an entry with the
// source, the translation and the tags "quorvane DIRECTION SERVICE", the texts as AnkiField
// writes them. No byte-order mark.
QByteArray AnkiNotes(const QList<HistoryEntry> &entries);

// Entries as RFC 4180 CSV in UTF-8 after a byte-order mark, without which spreadsheet programs
// take the file for their system's code page: a header row, then time (ISO 8601 UTC), direction,
// service, source and translation, each line ended by CR LF.
QByteArray CsvTable(const QList<HistoryEntry> &entries);

// An entry's time as ISO 8601 in UTC, to the second: 2026-01-02T03:04:05Z.
QString IsoTime(const HistoryEntry &entry);

}  // namespace quorvane
