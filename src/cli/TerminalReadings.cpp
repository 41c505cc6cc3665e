/*
 * Gives a text's readings on a terminal. In text form the whole text is annotated at once and
 * written as one flash-card line; in JSON form each line is annotated on its own and written as
 * one array a line. The first annotation problem ends the run with Unavailable, and JSON lines
 * already written stay on the output.
 */
#include "cli/TerminalReadings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "common/ExitStatus.h"

using namespace Qt::StringLiterals;

namespace quorvane {

QByteArray ReadingsJsonLine(const ReadingSegments &segments) {
    QJsonArray array;
    for (const ReadingSegment &segment : segments) {
        QJsonObject element{{u"text"_s, segment.text}};
        // A segment without a reading gets only "text", so the key is left out rather than empty.
        if (!segment.reading.isEmpty()) {
            element.insert(u"reading"_s, segment.reading);
        }
        array.append(element);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact) + '\n';
}

int ReadingsOnTerminal(const QString &text, TextLanguage language, AnswerForm form,
                       QIODevice &output, QIODevice &errors) {
    if (form == AnswerForm::Text) {
        const Annotation annotation = Annotate(text, language);
        if (!annotation.problem.isEmpty()) {
            WriteLine(errors, annotation.problem);
            return ExitStatus::Unavailable;
        }
        WriteLine(output, FlashCardForm(annotation.segments));
        return ExitStatus::Translated;
    }
    // A line's end, \n or \r\n, is not part of the line.
    for (QStringView line : QStringView(text).split(u'\n')) {
        const Annotation annotation =
            Annotate(line.endsWith(u'\r') ? line.chopped(1).toString() : line.toString(), language);
        if (!annotation.problem.isEmpty()) {
            WriteLine(errors, annotation.problem);
            return ExitStatus::Unavailable;
        }
        output.write(ReadingsJsonLine(annotation.segments));
    }
    return ExitStatus::Translated;
}

}  // namespace quorvane
