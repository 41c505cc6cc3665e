/*
 * Describes Azure's translator as one endpoint. Request turns the texts into a JSON array of
 * {"Text": …} objects with the key, and a region when there is one, in headers. Translations reads
 * one string back per element, while Refuses and ServiceError classify a failed answer by its
 * status and error object. kAzureService joins them with batches of up to 1,000 texts and 50,000
 * by UTF-16 cost.
 */
#include <QJsonArray>
#include <QJsonObject>

#include "translation/ServiceChoice.h"
#include "translation/services/ServiceRows.h"

namespace quorvane {

namespace {

using namespace Qt::StringLiterals;

HttpRequest Request(const RequestParts &parts) {
    const bool fromJapanese = parts.direction == TranslateDirection::Ja2Ch;
    QJsonArray body;
    for (const QString &text : parts.texts) {
        body.append(QJsonObject{{u"Text"_s, text}});
    }
    // Only the part before the first colon is the subscription key, so "KEY" and "KEY:REGION" send
    // the same key; a key with no colon is sent whole.
    QList<QByteArray> headers{"Ocp-Apim-Subscription-Key: " +
                              parts.key.section(u':', 0, 0).toLatin1()};
    // The region header goes out only when RegionOf gives a non-empty region.
    if (const QString region = RegionOf(parts, kAzureService.key); !region.isEmpty()) {
        headers.append("Ocp-Apim-Subscription-Region: " + region.toLatin1());
    }
    return JsonRequest(
        parts.root + (fromJapanese ? u"/translate?api-version=3.0&from=ja&to=zh-Hans"_s
                                   : u"/translate?api-version=3.0&from=zh-Hans&to=ja"_s),
        body, std::move(headers));
}

// One element per text, each with the translation into the one language asked for.
std::optional<QStringList> Translations(const HttpAnswer &answer) {
    const std::optional<QJsonValue> json = JsonOf(answer.body);
    // Anything but a JSON array, such as an error object, yields no translations.
    if (!json || !json->isArray()) {
        return std::nullopt;
    }
    QStringList translations;
    for (const QJsonValue element : json->toArray()) {
        const QJsonValue text = element[u"translations"_s][0][u"text"_s];
        // One element without a string at translations[0].text drops the whole answer, so the list
        // is either one-for-one with the elements or absent.
        if (!text.isString()) {
            return std::nullopt;
        }
        translations.append(text.toString());
    }
    return translations;
}

// 403: the free tier's characters are used up; 429: too many requests.
Refusal Refuses(const HttpAnswer &answer) {
    if (answer.status == 403 || answer.status == 429) {
        return Refusal::ForNow;
    }
    return answer.status == 401 ? Refusal::Key : Refusal::None;
}

QString ServiceError(const HttpAnswer &answer) {
    const std::optional<QJsonValue> json = JsonOf(answer.body);
    // A body that is not JSON gives an empty description.
    if (!json) {
        return {};
    }
    const QJsonValue error = (*json)[u"error"_s];
    const QString message = error[u"message"_s].toString();
    // The code may be a number or a string; toVariant turns either into text, e.g. code 401000 and
    // message "Access denied" give "401000 Access denied", and with no code only the message
    // remains.
    const QString code = error[u"code"_s].toVariant().toString();
    return code.isEmpty() ? message : code + u' ' + message;
}

QString HelpPage(const ServiceChoice &) {
    return u"https://www.bing.com/translator"_s;
}

constexpr Endpoint kEndpoints[] = {
    {u"https://api.cognitive.microsofttranslator.com", Request, Translations, Refuses,
     ServiceError},
};

}  // namespace

// The key has one or two colon-separated parts, the second read as a region.
const Service kAzureService = {
    .name = u"azure",
    .displayName = u"Azure",
    .summary = u"Microsoft's Azure AI Translator with your key; the text goes to Microsoft.",
    .chineseSummary = u"微软的 Azure AI Translator，用你的密钥；文字发往微软。",
    .endpoints = kEndpoints,
    .maxAddressBytes = 0,
    .encoding = QueryEncoding::KeepUnreserved,
    .batch = {.maxTexts = 1'000, .maxSize = 50'000, .cost = Utf16Cost},
    .key = {.shape = u"KEY or KEY:REGION", .minParts = 1, .maxParts = 2, .takesRegion = true},
    .helpPage = HelpPage,
};

}  // namespace quorvane
