#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "translation/Service.h"

// The rows of the table of services, one file each in this folder, the table's list, and what of
// them is worth reaching from outside: the readers and signs that tests and fuzzers check on their
// own.
namespace quorvane {

// Google Translate's free endpoints: its JSON endpoint for segments, its dictionary endpoint,
// then its basic page for browsers without scripts.
extern const Service kGoogleService;
// The official APIs that take the user's own key.
extern const Service kDeepLService;
extern const Service kBaiduService;
extern const Service kYoudaoService;
extern const Service kAzureService;
extern const Service kTencentService;
extern const Service kCaiyunService;
// Any server of OpenAI's chat completions protocol, its key optional.
extern const Service kLlmService;
// A LibreTranslate server that the user runs or trusts.
extern const Service kLibreTranslateService;
// The translation page that Quorvane was first written for, at the build's root.
extern const Service kClassicService;

// The table of services, in the order that --help and usage errors list them, and the services
// dialog the ones outside the chain.
inline constexpr const Service *kServiceRows[] = {
    &kGoogleService,  &kDeepLService,  &kBaiduService, &kYoudaoService,         &kAzureService,
    &kTencentService, &kCaiyunService, &kLlmService,   &kLibreTranslateService, &kClassicService,
};

// The content of the page's first div of class result-container, character references decoded.
std::optional<QString> GooglePageTranslation(const HttpAnswer &answer);
// [[["translated", "original", ...], ...], ...]: the translations of the segments, joined.
std::optional<QString> GoogleSegmentsTranslation(const HttpAnswer &answer);
// ["part", ...] or [["part", "ja"], ...]: the parts, joined.
std::optional<QString> GoogleDictionaryTranslation(const HttpAnswer &answer);

// Baidu's sign: the lower-case hex MD5 of appid, q (its raw UTF-8), salt and secret.
QString BaiduSign(const QString &appId, const QString &q, const QString &salt,
                  const QString &secret);
// Youdao's v3 sign: the hex SHA-256 of appKey, the input of q, salt, curtime and secret, where
// the input is q up to 20 characters, else its first 10, its length and its last 10.
QString YoudaoSign(const QString &appKey, const QString &q, const QString &salt,
                   const QString &curtime, const QString &secret);
// The last step of Tencent Cloud's TC3-HMAC-SHA256: the signature of `stringToSign` with the key
// derived from the secret key, the UTC date (yyyy-MM-dd) and the service.
QString TencentSignature(const QString &secretKey, const QString &date, const QString &service,
                         const QByteArray &stringToSign);

// The root address of the classic service's page: "http://" and its host, fixed at build time.
QString ServiceRoot();
// The classic service's translation page, which its request queries and the help opens.
QString ServicePageUrl(const QString &serviceRoot = ServiceRoot());
QString BuildTranslateUrl(const QString &text, TranslateDirection direction,
                          const QString &serviceRoot = ServiceRoot());
// The content of the page's first text area named "after", exactly as the page has it.
std::optional<QString> ExtractTranslation(const QString &page);

}  // namespace quorvane
