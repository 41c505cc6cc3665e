/*
 * Finds services by name in the compiled service table and turns the user's service text into a
 * chain of choices, checking each given root against a host, port and path pattern. It also
 * derives environment variable names from a service's name. It checks keys, regions and where a
 * key may travel, each check giving an empty string when it passes and an English message
 * otherwise.
 */
#include "translation/Services.h"

#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

#include "common/BuildInfo.h"
#include "translation/services/ServiceRows.h"

namespace quorvane {

namespace {

using namespace Qt::StringLiterals;

// A host with an optional port, and a path where the service takes one.
bool IsServiceRoot(const QString &root, bool withPath) {
    // The host is a name of letters, digits, dots and hyphens or a bracketed IPv6 address, then an
    // optional port of up to five digits, then path segments in capture 3.
    static const QRegularExpression form(
        uR"(^https?://([A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?|\[[0-9A-Fa-f:.]+\])(:[0-9]{1,5})?((?:/[A-Za-z0-9._~!$&'()*+,;=:@%-]+)*)$)"_s);
    const QRegularExpressionMatch match = form.match(root);
    return match.hasMatch() && (withPath || match.capturedLength(3) == 0) &&
           QUrl(root, QUrl::StrictMode).isValid();
}

bool IsLoopback(const QUrl &url) {
    // Any 127.x.x.x with one to three digits per part, or ::1; QUrl gives an IPv6 host without its
    // brackets.
    static const QRegularExpression loopbackAddress(uR"(^127(\.[0-9]{1,3}){3}$|^::1$)"_s);
    const QString host = url.host();
    return host == u"localhost"_s || loopbackAddress.match(host).hasMatch();
}

std::optional<ServiceChoice> ParseServiceChoice(const QString &value, QString &error) {
    // Without '=', indexOf gives -1 and left(-1) returns the whole value as the name.
    const qsizetype equals = value.indexOf(u'=');
    const QString name = value.left(equals);
    const Service *service = ServiceNamed(name);
    if (!service) {
        error = u"Unknown service '%1'. The services: %2."_s.arg(name, ServiceNames());
        return std::nullopt;
    }
    const QString root = equals < 0 ? QString() : value.mid(equals + 1);
    // A value ending in '=' gives an empty root, which the pattern rejects, so "NAME=" is an error
    // rather than a choice of the endpoints' own roots.
    if (equals >= 0 && !IsServiceRoot(root, service->rootTakesPath)) {
        const QString path = service->rootTakesPath ? u"and path"_s : u"and no path"_s;
        error =
            u"Not a service root: '%1'. A root is http:// or https:// and a host, with an "
            u"optional port %2. The services: %3."_s.arg(root, path, ServiceNames());
        return std::nullopt;
    }
    return ServiceChoice{service, root};
}

}  // namespace

std::span<const Service *const> Services() {
    return kServiceRows;
}

const Service *ServiceNamed(QStringView name) {
    const auto service = std::find_if(Services().begin(), Services().end(),
                                      [name](const Service *row) { return row->name == name; });
    // A name that no row carries gives a null pointer, which callers check.
    return service == Services().end() ? nullptr : *service;
}

QString ServiceNames() {
    QStringList names;
    for (const Service *service : Services()) {
        names.append(service->name.toString());
    }
    return names.join(u", "_s);
}

QString ChainNames(const ServiceChain &chain) {
    QStringList names;
    for (const ServiceChoice &choice : chain) {
        names.append(choice.service->name.toString());
    }
    return names.join(u',');
}

ServiceChainOrError ParseServiceChain(const QString &value) {
    ServiceChain chain;
    QString error;
    // Parsing stops at the first bad element and returns only its error.
    for (const QString &element : value.split(u',')) {
        std::optional<ServiceChoice> choice = ParseServiceChoice(element, error);
        if (!choice) {
            return {std::nullopt, error};
        }
        chain.append(*std::move(choice));
    }
    return {chain, {}};
}

ServiceChainOrError ChooseService(const std::optional<QString> &option, const QString &environment,
                                  const QString &saved) {
    if (option) {
        return ParseServiceChain(*option);
    }
    // An empty environment or saved value counts as not given, while a given option is parsed as
    // it stands.
    for (const QString &chosen : {environment, saved}) {
        if (!chosen.isEmpty()) {
            return ParseServiceChain(chosen);
        }
    }
    // The build's default goes through the same parser, so it is checked like any user value.
    return ParseServiceChain(QStringLiteral(QUORVANE_DEFAULT_SERVICE));
}

QString KeyVariable(const Service &service) {
    return u"QUORVANE_KEY_"_s + service.name.toString().toUpper();
}

QString ModelVariable(const Service &service) {
    return u"QUORVANE_"_s + service.name.toString().toUpper() + u"_MODEL"_s;
}

QString KeyProblem(const Service &service, const QString &key) {
    const KeyForm &form = service.key;
    const QString name = service.name.toString();
    if (form.shape.isEmpty()) {
        return u"The service %1 takes no key."_s.arg(name);
    }
    const bool printable = std::all_of(
        key.cbegin(), key.cend(), [](QChar c) { return c.unicode() > u' ' && c.unicode() < 0x7F; });
    const qsizetype parts = key.count(u':') + 1;
    // Parts are counted as colons plus one, so "a:b" has 2. An empty part, as in "a::b" or a
    // leading ':', also fails. The message names the expected shape and never the key.
    if (key.isEmpty() || !printable || parts < form.minParts || parts > form.maxParts ||
        key.split(u':').contains(QString())) {
        return u"That is not a key of %1: a key of %1 is %2, on one line of printable ASCII "
               u"without spaces."_s.arg(name, form.shape);
    }
    return {};
}

QString RegionProblem(const Service &service, const QString &region) {
    static const QRegularExpression form(uR"(^[A-Za-z0-9-]{1,64}$)"_s);
    // Checked before the pattern, so a service without regions gives this message for any value.
    if (!service.key.takesRegion) {
        return u"The service %1 takes no region."_s.arg(service.name);
    }
    // A region is 1 to 64 letters, digits and hyphens.
    return form.match(region).hasMatch()
               ? QString()
               : u"A region is letters, digits and '-', as ap-guangzhou or westeurope."_s;
}

QString KeyTransportProblem(const ServiceChoice &choice) {
    // A choice without a key sends none, so any root passes.
    if (choice.key.isEmpty()) {
        return {};
    }
    // Every endpoint's root is checked, because a chosen root replaces each of them; one root that
    // is neither https nor loopback fails the whole choice.
    for (const Endpoint &endpoint : choice.service->endpoints) {
        const QUrl root(choice.RootOf(endpoint));
        if (root.scheme() != u"https"_s && !IsLoopback(root)) {
            return u"The key of %1 goes over https:// only, not to %2."_s.arg(
                choice.service->name, choice.RootOf(endpoint));
        }
    }
    return {};
}

}  // namespace quorvane
