#pragma once

#include <QString>
#include <QStringList>

#include "translation/Service.h"

namespace quorvane {

// A service, the root that replaces the roots of all its endpoints ("" for their own), and the
// user's key for it.
struct ServiceChoice {
    const Service *service = nullptr;
    QString root;
    QString key{};
    QString model{};   // for a service of models; "" for its default
    QString region{};  // for a service whose accounts live in regions; "" for the key's or none

    QString RootOf(const Endpoint &endpoint) const;
    QString FirstRoot() const;  // the first endpoint's: where the text goes first
    QString HelpPage() const;
    HttpRequest RequestOf(const Endpoint &endpoint, const QStringList &texts,
                          TranslateDirection direction) const;
};

}  // namespace quorvane
