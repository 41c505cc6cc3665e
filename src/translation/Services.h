#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <span>

#include "translation/Service.h"
#include "translation/ServiceChoice.h"

namespace quorvane {

std::span<const Service *const> Services();
const Service *ServiceNamed(QStringView name);

// The services a text goes to, in order, each after the one before says no.
using ServiceChain = QList<ServiceChoice>;

struct ServiceChainOrError {
    std::optional<ServiceChain> chain;
    QString error;  // a usage message that lists the services, when there is no chain
};

// "NAME" or "NAME=ROOT", several joined by ','.
ServiceChainOrError ParseServiceChain(const QString &value);
// The option's value if given, else the environment's value (QUORVANE_SERVICE) if not empty,
// else the user's saved chain if not empty, else the build's default.
ServiceChainOrError ChooseService(const std::optional<QString> &option, const QString &environment,
                                  const QString &saved = {});
// The services' names, joined by ", ".
QString ServiceNames();
// The names of the chain's services, as --service writes them without roots: "NAME,OTHER".
QString ChainNames(const ServiceChain &chain);

// The environment variable that gives the key of `service`: QUORVANE_KEY_ and its name in
// capitals.
QString KeyVariable(const Service &service);
// The environment variable that names the model of a service of models: QUORVANE_, its name in
// capitals and _MODEL.
QString ModelVariable(const Service &service);
// Why `key` cannot be the key of `service`, never quoting the key; "" when it can.
QString KeyProblem(const Service &service, const QString &key);
// Why `region` cannot be a region of `service`; "" when it can.
QString RegionProblem(const Service &service, const QString &region);
// Why the choice may not carry its key to its root: a key goes over https:// only, except to
// this machine; "" when it may.
QString KeyTransportProblem(const ServiceChoice &choice);

}  // namespace quorvane
