/*
 * Calls Youdao's text translation API with a v3 sign. Each request gets a fresh UUID salt and the
 * current time in seconds, and YoudaoSign hashes these with the app key, a shortened form of the
 * text and the secret. Answers are judged by errorCode, where only "0" is success, and the same
 * code chooses refusals and the error text.
 */
#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QUuid>

#include "translation/ServiceChoice.h"
#include "translation/services/ServiceRows.h"

namespace quorvane {

namespace {

using namespace Qt::StringLiterals;

HttpRequest Request(const RequestParts &parts) {
    const bool fromJapanese = parts.direction == TranslateDirection::Ja2Ch;
    const QString appKey = parts.key.section(u':', 0, 0);
    // Everything after the first colon is the secret, so a secret holding colons stays whole.
    const QString secret = parts.key.section(u':', 1);
    // The salt and curtime are sent in the form and hashed in the sign, so both must be the values
    // computed here.
    const QString salt = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString curtime = QString::number(QDateTime::currentSecsSinceEpoch());
    const QByteArray form = "q=" + QueryValue(parts.text()) +
                            (fromJapanese ? "&from=ja&to=zh-CHS" : "&from=zh-CHS&to=ja") +
                            "&appKey=" + QueryValue(appKey) + "&salt=" + salt.toLatin1() +
                            "&curtime=" + curtime.toLatin1() + "&signType=v3&sign=" +
                            YoudaoSign(appKey, parts.text(), salt, curtime, secret).toLatin1();
    return {.url = parts.root + u"/api"_s, .body = form};
}

QString ErrorCode(const HttpAnswer &answer) {
    const std::optional<QJsonValue> json = JsonOf(answer.body);
    // toVariant then toString reads the code whether the server sends it as a string or as a
    // number.
    return json ? (*json)[u"errorCode"_s].toVariant().toString() : QString();
}

// The translation of a text of several lines may come in several parts.
std::optional<QStringList> Translations(const HttpAnswer &answer) {
    const std::optional<QJsonValue> json = JsonOf(answer.body);
    // A body that is no JSON has an empty code and returns here, before json is dereferenced
    // below.
    if (ErrorCode(answer) != u"0"_s) {
        return std::nullopt;
    }
    const std::optional<QStringList> parts = Strings((*json)[u"translation"_s]);
    if (!parts || parts->isEmpty()) {
        return std::nullopt;
    }
    // The parts are joined with line breaks into a single translation.
    return QStringList{parts->join(u'\n')};
}

// 411: too frequent; 401: the account is in arrears. 108: the application key is unknown;
// 202: the sign is wrong, so is the secret.
Refusal Refuses(const HttpAnswer &answer) {
    const QString code = ErrorCode(answer);
    if (code == u"411"_s || code == u"401"_s) {
        return Refusal::ForNow;
    }
    return code == u"108"_s || code == u"202"_s ? Refusal::Key : Refusal::None;
}

QString ServiceError(const HttpAnswer &answer) {
    const QString code = ErrorCode(answer);
    // A missing code or "0" means no error; any other code becomes "errorCode" and the code, for
    // example "errorCode 202".
    return code.isEmpty() || code == u"0"_s ? QString() : u"errorCode "_s + code;
}

QString HelpPage(const ServiceChoice &) {
    return u"https://fanyi.youdao.com/"_s;
}

constexpr Endpoint kEndpoints[] = {
    {u"https://openapi.youdao.com", Request, Translations, Refuses, ServiceError},
};

}  // namespace

const Service kYoudaoService = {
    .name = u"youdao",
    .displayName = u"有道翻译",
    .summary = u"Youdao's translation API with your key; the text goes to Youdao.",
    .chineseSummary = u"有道的文本翻译 API，用你的密钥；文字发往有道。",
    .endpoints = kEndpoints,
    .maxAddressBytes = 0,
    .encoding = QueryEncoding::KeepUnreserved,
    .batch = {.maxTexts = 1, .maxSize = 5'000, .cost = Utf16Cost},
    .key = {.shape = u"APPKEY:SECRET", .minParts = 2, .maxParts = 2},
    .helpPage = HelpPage,
};

QString YoudaoSign(const QString &appKey, const QString &q, const QString &salt,
                   const QString &curtime, const QString &secret) {
    // A text of 25 characters gives its first 10, then "25", then its last 10; a text of 20 or
    // fewer goes whole. Sizes count UTF-16 units, as QString::size does.
    const QString input = q.size() <= 20 ? q : q.left(10) + QString::number(q.size()) + q.right(10);
    return QString::fromLatin1(
        QCryptographicHash::hash((appKey + input + salt + curtime + secret).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex());
}

}  // namespace quorvane
