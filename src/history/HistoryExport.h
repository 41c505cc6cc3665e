#pragma once

#include <QList>
#include <QString>

#include "history/History.h"

namespace quorvane {

// Entries as tab-separated notes for Anki: the header lines that tell Anki the separator, that
// the fields are HTML and that the third column holds the tags; then a line an entry with the
// source, the translation and the tags "quorvane DIRECTION SERVICE". Texts are escaped as HTML,
// a line break written <br> and a tab &#9;.
QByteArray AnkiNotes(const QList<HistoryEntry> &entries);

// Entries as RFC 4180 CSV in UTF-8: a header row, then time (ISO 8601 UTC), direction, service,
// source and translation, each line ended by CR LF.
QByteArray CsvTable(const QList<HistoryEntry> &entries);

// An entry's time as ISO 8601 in UTC, to the second: 2026-01-02T03:04:05Z.
QString IsoTime(const HistoryEntry &entry);

}  // namespace quorvane
