/*
 * Builds form-encoded requests to a LibreTranslate server's /translate path and reads its JSON
 * answers: the translatedText field is the translation, only status 429 is a refusal, and the
 * error field is the service's message. The one endpoint row ties these readers together, and the
 * help page is the first root of the user's choice, the server the user named.
 */
#include "translation/ServiceChoice.h"
#include "translation/services/ServiceRows.h"

namespace quorvane {

namespace {

using namespace Qt::StringLiterals;

HttpRequest Request(const RequestParts &parts) {
    const bool fromJapanese = parts.direction == TranslateDirection::Ja2Ch;
    // The direction picks both language codes at once; any direction other than Ja2Ch is sent as
    // Chinese into Japanese.
    QByteArray form = "q=" + QueryValue(parts.text()) +
                      (fromJapanese ? "&source=ja&target=zh" : "&source=zh&target=ja") +
                      "&format=text";
    // The key is optional for this service, so an empty key sends no api_key field at all.
    if (!parts.key.isEmpty()) {
        form += "&api_key=" + QueryValue(parts.key);
    }
    return {.url = parts.root + u"/translate"_s, .body = form};
}

std::optional<QString> Translation(const HttpAnswer &answer) {
    return StringField(answer, "translatedText"_L1);
}

Refusal Refuses(const HttpAnswer &answer) {
    // Any status other than 429 is no refusal, and its cause is left to the error text.
    return answer.status == 429 ? Refusal::ForNow : Refusal::None;
}

QString ServiceError(const HttpAnswer &answer) {
    return StringField(answer, "error"_L1).value_or(QString());
}

QString HelpPage(const ServiceChoice &choice) {
    return choice.FirstRoot();
}

constexpr Endpoint kEndpoints[] = {
    {u"http://127.0.0.1:5000", Request, OneTranslation<Translation>, Refuses, ServiceError},
};

}  // namespace

const Service kLibreTranslateService = {
    .name = u"libretranslate",
    .displayName = u"LibreTranslate",
    .summary = u"a LibreTranslate server, at http://127.0.0.1:5000 unless given a root.",
    .chineseSummary =
        u"LibreTranslate 服务器，未指定地址时为 http://127.0.0.1:5000；文字发往该服务器。",
    .endpoints = kEndpoints,
    .maxAddressBytes = 0,
    .encoding = QueryEncoding::KeepUnreserved,
    .batch = {},
    .key = {.shape = u"KEY", .required = false},
    .legacyKeyVariable = u"QUORVANE_LIBRETRANSLATE_KEY",
    .helpPage = HelpPage,
    .asksRoot = true,
};

}  // namespace quorvane
