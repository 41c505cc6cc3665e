/*
 * Shared helpers that service definitions use to build requests and read answers. They cover a
 * region taken from a key or from settings, compact JSON requests and field readers, default
 * refusal and error readers, and cost functions per code point that batch rules use to measure
 * text.
 */
#include "translation/Service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quorvane {

QString RegionOf(const RequestParts &parts, const KeyForm &form) {
    const QStringList key = parts.key.split(u':');
    // A region is taken from the key only when the key has all maxParts parts: with maxParts 3,
    // "id:secret:westeurope" gives westeurope, while "id:secret" falls back to the region given
    // apart or the default.
    if (form.takesRegion && key.size() == form.maxParts) {
        return key.back();
    }
    return parts.region.isEmpty() ? form.defaultRegion.toString() : parts.region;
}

HttpRequest JsonRequest(const QString &url, const QJsonValue &json, QList<QByteArray> headers) {
    const QJsonDocument document =
        json.isArray() ? QJsonDocument(json.toArray()) : QJsonDocument(json.toObject());
    return {.url = url,
            .body = document.toJson(QJsonDocument::Compact),
            .contentType = "application/json",
            .headers = std::move(headers)};
}

std::optional<QJsonValue> JsonOf(const QByteArray &body) {
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(body, &error);
    // Any parse error gives no value; a valid document is returned as its array or its object.
    if (error.error != QJsonParseError::NoError) {
        return std::nullopt;
    }
    return json.isArray() ? QJsonValue(json.array()) : QJsonValue(json.object());
}

std::optional<QString> StringField(const HttpAnswer &answer, QLatin1StringView field) {
    const std::optional<QJsonValue> json = JsonOf(answer.body);
    // A body that does not parse, or whose field is missing or not a string, gives no value.
    if (!json || !(*json)[field].isString()) {
        return std::nullopt;
    }
    return (*json)[field].toString();
}

std::optional<QStringList> Strings(const QJsonValue &array, QLatin1StringView field) {
    if (!array.isArray()) {
        return std::nullopt;
    }
    QStringList strings;
    for (const QJsonValue element : array.toArray()) {
        // An empty field means the array holds strings itself; otherwise each element's field must
        // be a string. One element of another kind empties the whole result, so a caller never
        // gets a partial list.
        const QJsonValue value = field.isEmpty() ? element : element[field];
        if (!value.isString()) {
            return std::nullopt;
        }
        strings.append(value.toString());
    }
    return strings;
}

Refusal NeverRefuses(const HttpAnswer &) {
    return Refusal::None;
}

QString SaysNothing(const HttpAnswer &) {
    return {};
}

qsizetype Utf8Cost(char32_t codePoint) {
    // Every byte encodes as three characters, so a third of the encoded length is the UTF-8 byte
    // count: 6 / 3 = 2 for é.
    return EncodedLength(codePoint, QueryEncoding::EveryByte) / 3;
}

qsizetype JsonCost(char32_t codePoint) {
    if (codePoint == U'"' || codePoint == U'\\' || codePoint == U'\n' || codePoint == U'\r' ||
        codePoint == U'\t' || codePoint == U'\b' || codePoint == U'\f') {
        return 2;
    }
    return codePoint < 0x20 ? 6 : Utf8Cost(codePoint);
}

qsizetype Utf16Cost(char32_t codePoint) {
    // Code points above the Basic Multilingual Plane need a surrogate pair.
    return codePoint > 0xFFFF ? 2 : 1;
}

}  // namespace quorvane
