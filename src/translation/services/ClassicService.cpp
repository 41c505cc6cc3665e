/*
 * Speaks a translation page's protocol: the text goes as a GET to the root plus /world/jiantizi/
 * with before= and a direction tail. The translation is cut from the page's "after" textarea, with
 * its character references decoded. The endpoint's root is the build-time QUORVANE_SERVICE_ROOT,
 * the service sets asksRoot, and the help page is the same page under the choice's first root. The
 * endpoint uses NeverRefuses and SaysNothing instead of reading refusals or error messages.
 */
#include <QStringMatcher>

#include "common/BuildInfo.h"
#include "translation/HtmlCharacterReferences.h"
#include "translation/ServiceChoice.h"
#include "translation/services/ServiceRows.h"

namespace quorvane {

namespace {

QString QueryTail(TranslateDirection direction) {
    // The switch covers both directions; Q_UNREACHABLE marks any other value as impossible.
    switch (direction) {
        case TranslateDirection::Ja2Ch:
            return QStringLiteral("&wb_lp=JACH&big5=no");
        case TranslateDirection::Ch2Ja:
            return QStringLiteral("&wb_lp=CHJA&big5=no");
    }
    Q_UNREACHABLE();
}

HttpRequest Request(const RequestParts &parts) {
    // Only the URL is set, so the body stays empty and the exchange is a GET.
    return {.url = BuildTranslateUrl(parts.text(), parts.direction, parts.root)};
}

std::optional<QString> Translation(const HttpAnswer &answer) {
    const std::optional<QString> raw = ExtractTranslation(answer.text);
    // A page without the textarea, or with it unclosed, yields no translation; otherwise
    // references such as &amp; are decoded.
    return raw ? std::optional(DecodeCharacterReferences(*raw)) : std::nullopt;
}

QString HelpPage(const ServiceChoice &choice) {
    return ServicePageUrl(choice.FirstRoot());
}

constexpr Endpoint kEndpoints[] = {
    {u"" QUORVANE_SERVICE_ROOT, Request, OneTranslation<Translation>, NeverRefuses, SaysNothing},
};

}  // namespace

const Service kClassicService = {
    .name = u"classic",
    .displayName = u"Excite",
    .summary = u"the first translation page's protocol, at " QUORVANE_SERVICE_ROOT u".",
    .chineseSummary = u"本程序最初使用的翻译网页的协议，地址为 " QUORVANE_SERVICE_ROOT u"。",
    .endpoints = kEndpoints,
    .maxAddressBytes = 0,
    .encoding = QueryEncoding::EveryByte,
    .batch = {},
    .key = {},
    .helpPage = HelpPage,
    .asksRoot = true,
};

QString ServiceRoot() {
    return QStringLiteral(QUORVANE_SERVICE_ROOT);
}

QString ServicePageUrl(const QString &serviceRoot) {
    return serviceRoot + QStringLiteral("/world/jiantizi/");
}

QString BuildTranslateUrl(const QString &text, TranslateDirection direction,
                          const QString &serviceRoot) {
    // E.g. root R and Ja2Ch give R/world/jiantizi/?before=<encoded text>&wb_lp=JACH&big5=no.
    return ServicePageUrl(serviceRoot) + QStringLiteral("?before=") + EncodeQuery(text) +
           QueryTail(direction);
}

// The meaning of <textarea name="after" id="after">([\s\S]*?)</textarea>, case-insensitive,
// first match: the leftmost opening tag and the first closing tag after it. A plain search
// needs no backtracking, so pages of any size are matched.
std::optional<QString> ExtractTranslation(const QString &page) {
    // The matchers are static, so they are built once and reused on every call.
    static const QStringMatcher openingTag(u"<textarea name=\"after\" id=\"after\">",
                                           Qt::CaseInsensitive);
    static const QStringMatcher closingTag(u"</textarea>", Qt::CaseInsensitive);
    const qsizetype opening = openingTag.indexIn(page);
    if (opening < 0) {
        return std::nullopt;
    }
    const qsizetype contentStart = opening + openingTag.pattern().size();
    // The search for the closing tag starts after the opening tag, so an earlier </textarea> is
    // ignored; an empty textarea gives an empty string, not nullopt.
    const qsizetype closing = closingTag.indexIn(page, contentStart);
    if (closing < 0) {
        return std::nullopt;
    }
    return page.mid(contentStart, closing - contentStart);
}

}  // namespace quorvane
