#include "support/ServiceStandIns.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <thread>

using namespace Qt::StringLiterals;

namespace stand_in {

// Goes through the real ParseServiceChain with "name=root", so the choice is built as a --service
// value would be. A parse error ends the test process with the parser's message. Only the chain's
// first entry is returned.
quorvane::ServiceChoice Choice(const QString &name, const QString &root) {
    const quorvane::ServiceChainOrError parsed = quorvane::ParseServiceChain(name + u'=' + root);
    if (!parsed.chain) {
        qFatal("%s", qPrintable(parsed.error));
    }
    return parsed.chain->front();
}

QByteArray ChatEvent(const QString &content) {
    const QJsonObject delta{{u"content"_s, content}};
    const QJsonObject event{
        {u"choices"_s, QJsonArray{QJsonObject{{u"index"_s, 0}, {u"delta"_s, delta}}}}};
    // Each event is "data: " plus compact JSON, ended by a blank line. For example, "x" gives
    // data: {"choices":[{"delta":{"content":"x"},"index":0}]} followed by two newlines.
    return "data: " + QJsonDocument(event).toJson(QJsonDocument::Compact) + "\n\n";
}

QByteArray ChatStreamHead() {
    // There is no Content-Length and the header says Connection: close, so the client can only
    // find the end of the stream by the connection closing.
    return "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n";
}

LoopbackServer::Script ChatStream::script() {
    return [this](LoopbackServer::Exchange &exchange) {
        exchange.send(ChatStreamHead());
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            // With the default hold of -1 no index matches, so the script never waits. At hold it
            // waits up to 10,000 ms for one release of resume. On timeout it returns without
            // sending the remaining tokens or [DONE].
            if (i == hold && !resume.tryAcquire(1, 10'000)) {
                return;
            }
            exchange.send(ChatEvent(tokens[i]));
        }
        // When cut is set, [DONE] is left out, so the stream ends only when the connection closes.
        if (!cut) {
            exchange.send("data: [DONE]\n\n");
        }
    };
}

QString Names(const quorvane::ServiceChain &chain) {
    return quorvane::ChainNames(chain);
}

QString AllNames() {
    QStringList names;
    for (const quorvane::Service *service : quorvane::Services()) {
        names.append(service->name.toString());
    }
    return names.join(u", "_s);
}

QString FieldValue(const QByteArray &fields, const QByteArray &key) {
    for (const QByteArray &field : fields.split('&')) {
        // The key is matched together with '=', so key "q" does not match a field "qq=1". The
        // first matching field wins. '+' is not turned into a space: "a=1&q=x%20y" gives "x y".
        if (field.startsWith(key + '=')) {
            return QString::fromUtf8(QByteArray::fromPercentEncoding(field.mid(key.size() + 1)));
        }
    }
    return {};
}

QByteArray Target(const QByteArray &request) {
    // Takes the request line up to the first CRLF, splits it on spaces and keeps the second word.
    // A line with no space gives an empty target through value(1).
    return request.left(request.indexOf("\r\n")).split(' ').value(1);
}

QByteArray Body(const QByteArray &request) {
    // The +4 skips the CRLF CRLF that separates the head from the body.
    return request.mid(request.indexOf("\r\n\r\n") + 4);
}

QString SentText(const QByteArray &request) {
    const QByteArray target = Target(request);
    // A target with '?' is read only from its query. Such a request yields "" even when its body
    // carries a q.
    return target.contains('?') ? FieldValue(target.mid(target.indexOf('?') + 1), "q")
                                : FieldValue(Body(request), "q");
}

QByteArray ClassicPage(const QString &translation) {
    // The translation is inserted unescaped, so tests can place character references in it.
    // GooglePage, by contrast, escapes its translation.
    return (u"<html><body><textarea name=\"before\" id=\"before\">原文</textarea>"
            u"<textarea name=\"after\" id=\"after\">"_s +
            translation + u"</textarea></body></html>"_s)
        .toUtf8();
}

QByteArray GooglePage(const QString &translation) {
    return (u"<!DOCTYPE html><html><head><title>Google 翻译</title></head><body>"
            u"<div class=\"languages-container\"><div class=\"sl-and-tl\">日语 → 中文</div></div>"
            u"<div class=\"result-container\">"_s +
            translation.toHtmlEscaped() +
            u"</div><div class=\"links-container\"><ul><li><a href=\"/\">Google</a></li></ul>"
            u"</div></body></html>"_s)
        .toUtf8();
}

QByteArray GoogleSegments(const QStringList &segments) {
    QJsonArray sentences;
    for (const QString &segment : segments) {
        // Each segment becomes [segment, "原文", null, null, 10], and the whole is [sentences, null,
        // "ja"]. For example, {"a"} gives [[["a","原文",null,null,10]],null,"ja"].
        sentences.append(QJsonArray{segment, u"原文"_s, QJsonValue(), QJsonValue(), 10});
    }
    return QJsonDocument(QJsonArray{sentences, QJsonValue(), u"ja"_s})
        .toJson(QJsonDocument::Compact);
}

QByteArray GoogleDictionary(const QStringList &parts) {
    return QJsonDocument(QJsonArray::fromStringList(parts)).toJson(QJsonDocument::Compact);
}

QByteArray GoogleSorryPage() {
    return "<html><head><title>Sorry...</title></head><body><div>Our systems have detected "
           "unusual traffic from your computer network.</div><form id=\"captcha-form\" "
           "action=\"index\" method=\"post\"><div class=\"g-recaptcha\"></div></form></body>"
           "</html>";
}

QStringList LinesOf(const QString &text) {
    QStringList lines;
    // Each piece keeps its '\n', and a last piece with no break is kept too. "a\nb" gives "a\n"
    // and "b". "a\n" gives just "a\n". Empty text gives an empty list.
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype end = text.indexOf(u'\n', start);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        lines.append(text.mid(start, next - start));
        start = next;
    }
    return lines;
}

Answer Always(QByteArray response) {
    return [response = std::move(response)](const QString &) { return response; };
}

Answer TranslatingBy(std::function<QByteArray(const QString &text)> body) {
    return [body = std::move(body)](const QString &text) {
        return LoopbackServer::keepAliveResponse(200, body(text));
    };
}

namespace {

QString GoogleEndpoint(const QByteArray &request) {
    const QByteArray target = Target(request);
    // Matching is by prefix of the target, including the '?'. "/m" without a query therefore
    // counts as "other".
    return target.startsWith("/m?")                    ? u"page"_s
           : target.startsWith("/translate_a/single?") ? u"segments"_s
           : target.startsWith("/translate_a/t?")      ? u"dictionary"_s
                                                       : u"other"_s;
}

}  // namespace

LoopbackServer::Script Google(GoogleAnswers answers) {
    return [answers = std::move(answers)](LoopbackServer::Exchange &exchange) {
        const QString endpoint = GoogleEndpoint(exchange.request());
        // "other" falls through to dictionary here, but the check below sends 404 for it whatever
        // answer is set. An empty std::function also gets 404.
        const Answer &answer = endpoint == u"page"_s       ? answers.page
                               : endpoint == u"segments"_s ? answers.segments
                                                           : answers.dictionary;
        exchange.send(answer && endpoint != u"other"_s
                          ? answer(SentText(exchange.request()))
                          : LoopbackServer::keepAliveResponse(404, "<h1>Not Found</h1>"));
    };
}

namespace {

QByteArray AnswerToday(const QByteArray &target, const QString &text,
                       const std::function<QString(const QString &)> &translate) {
    // The checks run in a fixed order. The page endpoint always redirects, whatever the client.
    // Then gtx gets 429. Then any client other than dict-chrome-ex or at gets 403, and that
    // includes a missing client, read as "".
    const QString client = FieldValue(target.mid(target.indexOf('?') + 1), "client");
    if (target.startsWith("/m?")) {
        return LoopbackServer::keepAliveResponse(
            302, {}, "Location: https://www.google.com/sorry/index?continue=x\r\n");
    }
    if (client == u"gtx"_s) {
        return LoopbackServer::keepAliveResponse(429, GoogleSorryPage());
    }
    if (client != u"dict-chrome-ex"_s && client != u"at"_s) {
        return LoopbackServer::keepAliveResponse(403, "<html>Forbidden</html>");
    }
    QStringList parts;
    for (const QString &line : LinesOf(text)) {
        // Each line, with its break, is translated on its own. The reply holds one part per line.
        parts.append(translate(line));
    }
    if (target.startsWith("/translate_a/single?")) {
        return LoopbackServer::keepAliveResponse(200, GoogleSegments(parts));
    }
    return LoopbackServer::keepAliveResponse(200, GoogleDictionary(parts));
}

}  // namespace

LoopbackServer::Script GoogleToday(std::function<QString(const QString &text)> translate) {
    return [translate = std::move(translate)](LoopbackServer::Exchange &exchange) {
        const QByteArray target = Target(exchange.request());
        // Unknown endpoints get 404 before AnswerToday is reached. This means its final branch
        // only ever serves the dictionary endpoint.
        exchange.send(GoogleEndpoint(exchange.request()) == u"other"_s
                          ? LoopbackServer::keepAliveResponse(404, "<h1>Not Found</h1>")
                          : AnswerToday(target, SentText(exchange.request()), translate));
    };
}

QStringList GoogleEndpoints(const LoopbackServer &server) {
    QStringList endpoints;
    // The result has one entry per recorded request, in the order server.requests() gives them.
    for (const QByteArray &request : server.requests()) {
        endpoints.append(GoogleEndpoint(request));
    }
    return endpoints;
}

HeldService::HeldService()
    : mServer([this](LoopbackServer::Exchange &exchange) {
          // The loop polls every 10 ms, at most 500 times, which is about five seconds. The
          // destructor's release sets the flag before mServer is destroyed, so a held script stops
          // at its next check.
          for (int i = 0; i < 500 && !mReleased; ++i) {
              std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
          exchange.send(LoopbackServer::response(200, ClassicPage(u"试验"_s)));
      }) {}

}  // namespace stand_in
