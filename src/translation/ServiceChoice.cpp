/*
 * Resolves a choice against its service's endpoints. An empty root keeps each endpoint's own, and
 * an empty model takes the service's default before the endpoint builds the request from the
 * choice's key and region.
 */
#include "translation/ServiceChoice.h"

namespace quorvane {

QString ServiceChoice::RootOf(const Endpoint &endpoint) const {
    return root.isEmpty() ? endpoint.root.toString() : root;
}

QString ServiceChoice::FirstRoot() const {
    // The service's endpoint list must not be empty, as front() is taken unchecked.
    return RootOf(service->endpoints.front());
}

QString ServiceChoice::HelpPage() const {
    return service->helpPage(*this);
}

HttpRequest ServiceChoice::RequestOf(const Endpoint &endpoint, const QStringList &texts,
                                     TranslateDirection direction) const {
    // The parts are listed in RequestParts' field order: root, texts, direction, key, model,
    // region.
    return endpoint.request({RootOf(endpoint), texts, direction, key,
                             model.isEmpty() ? service->defaultModel.toString() : model, region});
}

}  // namespace quorvane
