/*
 * Speaks the chat completions protocol: each request carries a system message naming the
 * direction, the user's text as the user message, temperature 0, and a request to stream. Answers
 * are read as server-sent events once any line starts with data:, else as one JSON document, so a
 * server that does not stream is still understood. ArrivedText is called again and again with the
 * growing body and the same StreamRead, which remembers how far it has read and the content
 * gathered so far. Translations, Refuses and ServiceError read the finished answer, and a leading
 * think block is dropped from partial and final text alike.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include "translation/ServiceChoice.h"
#include "translation/services/ServiceRows.h"

namespace quorvane {

namespace {

using namespace Qt::StringLiterals;

constexpr char16_t kThinkOpen[] = u"<think>";
constexpr char16_t kThinkClose[] = u"</think>";

QString SystemMessage(TranslateDirection direction) {
    const QString languages = direction == TranslateDirection::Ja2Ch
                                  ? u"from Japanese into Simplified Chinese"_s
                                  : u"from Simplified Chinese into Japanese"_s;
    return u"You are a translator. Translate the user's text "_s + languages +
           u". Reply with the translation only: no explanation, no notes, no quotes around it. "
           u"Keep its line breaks."_s;
}

HttpRequest Request(const RequestParts &parts) {
    const QJsonArray messages{
        QJsonObject{{u"role"_s, u"system"_s}, {u"content"_s, SystemMessage(parts.direction)}},
        QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, parts.text()}}};
    // Stream true makes the answer arrive as events that ArrivedText can show as they come;
    // temperature 0 asks for the most likely wording.
    const QJsonObject body{{u"model"_s, parts.model},
                           {u"stream"_s, true},
                           {u"temperature"_s, 0},
                           {u"messages"_s, messages}};
    QList<QByteArray> headers;
    if (!parts.key.isEmpty()) {
        // The bearer header goes only with a key, so a server without keys gets no Authorization
        // line.
        headers.append("Authorization: Bearer " + parts.key.toLatin1());
    }
    return JsonRequest(parts.root + u"/chat/completions"_s, body, std::move(headers));
}

// The server-sent events of a body from where `stream` left it, whole lines only: the content of
// their deltas, and whether the stream ended.
void ReadStream(const QByteArray &body, StreamRead &stream) {
    // A line whose newline has not arrived yet is left for the next call: stream.read stays at its
    // start, so a half-arrived event is never parsed.
    for (qsizetype end = body.indexOf('\n', stream.read); end >= 0;
         end = body.indexOf('\n', stream.read)) {
        const QByteArray line = body.mid(stream.read, end - stream.read).trimmed();
        stream.read = end + 1;
        if (!line.startsWith("data:")) {
            continue;
        }
        stream.isStream = true;
        // Drops the five bytes of the data: prefix. [DONE] only marks the end; lines after it are
        // still read.
        const QByteArray data = line.mid(5).trimmed();
        if (data == "[DONE]") {
            stream.ended = true;
            continue;
        }
        // An event that is no JSON, or has no string at choices[0].delta.content, adds nothing,
        // since a non-string value's toString is empty.
        const std::optional<QJsonValue> event = JsonOf(data);
        const QJsonValue content =
            event ? (*event)[u"choices"_s][0][u"delta"_s][u"content"_s] : QJsonValue();
        stream.content += content.toString();
    }
}

// Reads a finished body from its start with a fresh state, for the readers of the whole answer.
StreamRead WholeStream(const QByteArray &body) {
    StreamRead stream;
    ReadStream(body, stream);
    return stream;
}

// A reasoning model's leading <think>…</think> is no part of the translation; while it, or its
// opening tag, is still arriving, there is no translation yet.
QString WithoutThinking(const QString &text) {
    static const QRegularExpression nonSpace(u"\\S"_s);
    // Leading white space is skipped before looking for the tag; text that is all white space is
    // no translation yet.
    const qsizetype first = text.indexOf(nonSpace);
    if (first < 0) {
        return {};
    }
    const QStringView start = QStringView(text).sliced(first);
    if (!start.startsWith(kThinkOpen)) {
        // A start that could still grow into the opening tag, such as "<th", waits for more;
        // anything else is the translation as given, leading white space included.
        return QStringView(kThinkOpen).startsWith(start) ? QString() : text;
    }
    const qsizetype close = start.indexOf(kThinkClose);
    // A think block not yet closed is still arriving, so nothing is shown.
    if (close < 0) {
        return {};
    }
    QStringView after = start.sliced(close + QStringView(kThinkClose).size());
    // White space after the closing tag is dropped, so the translation starts at its first
    // character.
    while (!after.isEmpty() && after.front().isSpace()) {
        after = after.sliced(1);
    }
    return after.toString();
}

QString ArrivedText(const QByteArray &bodySoFar, StreamRead &stream) {
    // Only lines completed since the last call are parsed, because stream keeps its read position
    // between calls.
    ReadStream(bodySoFar, stream);
    return WithoutThinking(stream.content);
}

// The content of a stream, whole, or of one document from a server that does not stream.
std::optional<QString> Content(const HttpAnswer &answer) {
    // Once any data: line is seen the body counts as a stream, and a stream without [DONE] gives
    // no content: a cut-off stream fails, and ServiceError names it.
    const StreamRead stream = WholeStream(answer.body);
    if (stream.isStream) {
        return stream.ended ? std::optional(stream.content) : std::nullopt;
    }
    const std::optional<QJsonValue> json = JsonOf(answer.body);
    const QJsonValue content =
        json ? (*json)[u"choices"_s][0][u"message"_s][u"content"_s] : QJsonValue();
    return content.isString() ? std::optional(content.toString()) : std::nullopt;
}

// A model that wrote nothing but its thoughts gave no translation.
std::optional<QStringList> Translations(const HttpAnswer &answer) {
    // Only a 200 answer is read for content; any other status gives no translation.
    const std::optional<QString> content = answer.status == 200 ? Content(answer) : std::nullopt;
    const QString translation = content ? WithoutThinking(*content) : QString();
    return translation.isEmpty() ? std::nullopt : std::optional(QStringList{translation});
}

Refusal Refuses(const HttpAnswer &answer) {
    if (answer.status == 429) {
        return Refusal::ForNow;
    }
    // 401 and 403 put the blame on the key, 429 is a refusal for now, and every other status is
    // neither.
    return answer.status == 401 || answer.status == 403 ? Refusal::Key : Refusal::None;
}

// OpenAI's servers say {"error":{"message":…}}, Ollama's {"error":"model … not found"}.
QString ServiceError(const HttpAnswer &answer) {
    // For a stream, the only error told is that it was cut off; an ended stream has no error text.
    if (const StreamRead stream = WholeStream(answer.body); stream.isStream) {
        return stream.ended ? QString() : u"the stream was cut off"_s;
    }
    const std::optional<QJsonValue> json = JsonOf(answer.body);
    if (!json) {
        return {};
    }
    const QJsonValue error = (*json)[u"error"_s];
    // A non-string error is read as an object with a message; where neither is there, the text is
    // empty.
    return error.isString() ? error.toString() : error[u"message"_s].toString();
}

QString HelpPage(const ServiceChoice &) {
    return u"https://ollama.com/library/qwen2.5"_s;
}

constexpr Endpoint kEndpoints[] = {
    {u"http://127.0.0.1:11434/v1", Request, Translations, Refuses, ServiceError},
};

}  // namespace

const Service kLlmService = {
    .name = u"llm",
    .displayName = u"语言模型",
    .summary =
        u"a language model behind an OpenAI-compatible server, by default Ollama at "
        u"http://127.0.0.1:11434/v1; the text goes to that server.",
    .chineseSummary =
        u"兼容 OpenAI 接口的服务器上的语言模型，默认是本机 http://127.0.0.1:11434/v1 的 Ollama；"
        u"文字发往该服务器。",
    .endpoints = kEndpoints,
    .maxAddressBytes = 0,
    .encoding = QueryEncoding::KeepUnreserved,
    .batch = {.maxTexts = 1, .maxSize = 4'000, .cost = Utf16Cost},
    .key = {.shape = u"KEY", .required = false},
    .helpPage = HelpPage,
    .arrivedText = ArrivedText,
    .noDataHint = u"is the local server running? Start it with: ollama serve",
    .rootTakesPath = true,
    .asksRoot = true,
    .defaultModel = u"qwen2.5:7b",
    .longestExchange = std::chrono::minutes(5),
};

}  // namespace quorvane
