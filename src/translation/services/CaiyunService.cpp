/*
 * Describes Caiyun's translator as one endpoint. Request puts all texts under source in one JSON
 * object, with the direction as trans_type and the token in an X-Authorization header.
 * Translations reads the target field back, and Refuses and ServiceError classify failures by
 * status and the message field.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

#include "translation/ServiceChoice.h"
#include "translation/services/ServiceRows.h"

namespace quorvane {

namespace {

using namespace Qt::StringLiterals;

HttpRequest Request(const RequestParts &parts) {
    const bool fromJapanese = parts.direction == TranslateDirection::Ja2Ch;
    // Each request carries a newly made UUID, without braces, as its request_id.
    const QJsonObject body{{u"source"_s, QJsonArray::fromStringList(parts.texts)},
                           {u"trans_type"_s, fromJapanese ? u"ja2zh"_s : u"zh2ja"_s},
                           {u"request_id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                           {u"media"_s, u"text"_s}};
    // The whole key goes after "token ", with no splitting on colons.
    return JsonRequest(parts.root + u"/v1/translator"_s, body,
                       {"X-Authorization: token " + parts.key.toLatin1()});
}

std::optional<QStringList> Translations(const HttpAnswer &answer) {
    const std::optional<QJsonValue> json = JsonOf(answer.body);
    // A body that is not JSON gives no translations; otherwise Strings reads the target field.
    return json ? Strings((*json)[u"target"_s]) : std::nullopt;
}

Refusal Refuses(const HttpAnswer &answer) {
    // 429 means wait, 401 and 403 blame the token, and any other status is no refusal.
    if (answer.status == 429) {
        return Refusal::ForNow;
    }
    return answer.status == 401 || answer.status == 403 ? Refusal::Key : Refusal::None;
}

QString ServiceError(const HttpAnswer &answer) {
    // The message field's text, or an empty string when the answer has none.
    return StringField(answer, "message"_L1).value_or(QString());
}

QString HelpPage(const ServiceChoice &) {
    return u"https://fanyi.caiyunapp.com/"_s;
}

constexpr Endpoint kEndpoints[] = {
    {u"https://api.interpreter.caiyunai.com", Request, Translations, Refuses, ServiceError},
};

}  // namespace

// The documentation gives no bound; these are as modest as the others'.
const Service kCaiyunService = {
    .name = u"caiyun",
    .displayName = u"彩云小译",
    .summary = u"Caiyun's LingoCloud translation API with your token; the text goes to Caiyun.",
    .chineseSummary = u"彩云小译的 LingoCloud 翻译 API，用你的令牌；文字发往彩云。",
    .endpoints = kEndpoints,
    .maxAddressBytes = 0,
    .encoding = QueryEncoding::KeepUnreserved,
    .batch = {.maxTexts = 100, .maxSize = 5'000, .cost = Utf16Cost},
    .key = {.shape = u"TOKEN"},
    .helpPage = HelpPage,
};

}  // namespace quorvane
