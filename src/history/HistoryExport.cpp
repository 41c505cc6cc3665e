/*
 * Turns history entries into export bytes: a CSV table and tab-separated Anki notes, each built up
 * as one QString in the order the entries are given and encoded as UTF-8 only at the end. CsvField
 * and AnkiField escape each text for its format; the time and the direction name are written as
 * they are.
 */
#include "history/HistoryExport.h"

#include <QRegularExpression>

namespace quorvane {

using namespace Qt::StringLiterals;

namespace {

// A field is quoted only when it holds a quote, comma, CR or LF: abc stays abc, while he said "x"
// becomes "he said ""x""".
QString CsvField(const QString &text) {
    if (!text.contains(QRegularExpression(u"[\",\r\n]"_s))) {
        return text;
    }
    // The copy is needed because replace changes the string in place and text is const.
    return u'"' + QString(text).replace(u'"', u"\"\""_s) + u'"';
}

}  // namespace

QString AnkiField(const QString &text) {
    static const QRegularExpression lineBreak(u"\r\n|\r|\n"_s);
    // HTML escaping comes first, so the <br> put in afterwards is kept as markup and not escaped
    // to &lt;br&gt;.
    QString field = text.toHtmlEscaped().replace(lineBreak, u"<br>"_s).replace(u'\t', u"&#9;"_s);
    // Anki takes a line that begins with # for a comment, and the note would be lost.
    if (field.startsWith(u'#')) {
        field.replace(0, 1, u"&#35;"_s);
    }
    return field;
}

QString IsoTime(const HistoryEntry &entry) {
    return entry.time.toUTC().toString(Qt::ISODate);
}

QByteArray AnkiNotes(const QList<HistoryEntry> &entries) {
    QString notes = u"#separator:tab\n#html:true\n#tags column:3\n"_s;
    for (const HistoryEntry &entry : entries) {
        // Spaces are taken out of the service name because Anki splits the tags column at spaces,
        // so "a b" would become two tags.
        notes += AnkiField(entry.source) + u'\t' + AnkiField(entry.translation) + u"\tquorvane "_s +
                 DirectionName(entry.direction) + u' ' + QString(entry.service).remove(u' ') +
                 u'\n';
    }
    return notes.toUtf8();
}

QByteArray CsvTable(const QList<HistoryEntry> &entries) {
    // The byte-order mark tells spreadsheet programs that the file is UTF-8.
    QString table = u"\uFEFFtime,direction,service,source,translation\r\n"_s;
    for (const HistoryEntry &entry : entries) {
        // Time and direction skip CsvField, since an ISO date and a direction name hold no comma,
        // quote or line break.
        table +=
            QStringList{IsoTime(entry), DirectionName(entry.direction), CsvField(entry.service),
                        CsvField(entry.source), CsvField(entry.translation)}
                .join(u',') +
            u"\r\n"_s;
    }
    return table.toUtf8();
}

}  // namespace quorvane
