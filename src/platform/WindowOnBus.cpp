/*
 * Serves the session's single window on the D-Bus session bus and lets a later start reach it. The
 * constructor attaches two adaptors, whose slots forward bus calls to Translate, Ask, UseServices
 * and RefuseAction. Those methods refuse overlong text with an error reply, and otherwise queue
 * the work on mWindow, so the caller's reply goes out first. ClaimName exports the object and
 * takes the name. AskRunningWindow is the client side: it calls the same methods on whichever
 * process holds the name.
 */
#include "platform/WindowOnBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace quorvane {

namespace {

using namespace Qt::StringLiterals;

const QString kName = u"com.example.quorvane"_s;
const QString kPath = u"/com/example/quorvane"_s;
constexpr int kCallTimeoutMs = 5'000;

}  // namespace

WindowOnBus::WindowOnBus(RequestedWindow &window) : mWindow(window) {
    // The adaptors are children of this object, so they are deleted with it; ExportAdaptors in
    // ClaimName is what exposes their slots on the bus.
    new QuorvaneAdaptor(this);
    new ApplicationAdaptor(this);
}

WindowOnBus::Claim WindowOnBus::ClaimName() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is registered before the name is taken, so a call that arrives as soon as the
    // name is held finds the path.
    if (!bus.isConnected() || !bus.registerObject(kPath, this, QDBusConnection::ExportAdaptors)) {
        return Claim::NoBus;
    }
    // DontQueueService keeps a second start out of a waiting line for the name: it gets a reply
    // other than ServiceRegistered at once.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(kName, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        return Claim::Served;
    }
    // A failed claim leaves nothing exported; a valid reply that is not ServiceRegistered means
    // another process holds the name, while no valid reply counts as no bus.
    bus.unregisterObject(kPath);
    return reply.isValid() ? Claim::HeldByAnother : Claim::NoBus;
}

// The bus is not to start a window for the call: the caller does that itself.
bool WindowOnBus::AskRunningWindow(WindowRequest request, const QString &services) {
    static const QMap<WindowRequest, QString> kMethods = {
        {WindowRequest::Show, u"Show"_s},
        {WindowRequest::TranslateSelection, u"TranslateSelection"_s},
        {WindowRequest::TranslateScreenArea, u"TranslateScreenArea"_s},
        {WindowRequest::ChooseServices, u"ChooseServices"_s}};
    const auto ask = [](const QString &method, const QVariantList &arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(kName, kPath, kName, method);
        call.setAutoStartService(false);
        call.setArguments(arguments);
        // Blocks up to kCallTimeoutMs; an error reply, a missing service or a timeout all give
        // false.
        return QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs).type() ==
               QDBusMessage::ReplyMessage;
    };
    // UseServices goes first and only when services is non-empty; if it fails, the request is
    // never sent. With services "" only the request's own method is called.
    return (services.isEmpty() || ask(u"UseServices"_s, {services})) &&
           ask(kMethods.value(request), {});
}

// Each request runs after the call has been answered: a translation dispatches events for as
// long as the service takes, and the caller does not wait for it.
void WindowOnBus::Translate(const QString &text) {
    if (!Refuses(text, u"A text to translate"_s)) {
        QMetaObject::invokeMethod(
            this, [this, text] { mWindow.TranslateGivenText(text); }, Qt::QueuedConnection);
    }
}

// A call's text longer than the bound is refused, with an error reply that says so.
bool WindowOnBus::Refuses(const QString &text, const QString &what) {
    // Exactly kLongestText units still passes.
    if (text.size() <= kLongestText) {
        return false;
    }
    // sendErrorReply answers the bus call being handled, so the caller receives this error instead
    // of an empty reply.
    sendErrorReply(QDBusError::LimitsExceeded,
                   u"%1 is %2 characters at most."_s.arg(what).arg(kLongestText));
    return true;
}

void WindowOnBus::Ask(WindowRequest request) {
    // Queued, so the call's reply is sent before Fulfil runs.
    QMetaObject::invokeMethod(
        this, [this, request] { mWindow.Fulfil(request); }, Qt::QueuedConnection);
}

void WindowOnBus::UseServices(const QString &services) {
    if (!Refuses(services, u"A chain of services"_s)) {
        QMetaObject::invokeMethod(
            this, [this, services] { mWindow.UseServicesFromStart(services); },
            Qt::QueuedConnection);
    }
}

void WindowOnBus::RefuseAction(const QString &name) {
    sendErrorReply(QDBusError::InvalidArgs, u"No action '%1'."_s.arg(name));
}

QuorvaneAdaptor::QuorvaneAdaptor(WindowOnBus *window)
    : QDBusAbstractAdaptor(window), mWindow(window) {}

void QuorvaneAdaptor::Translate(const QString &text) {
    mWindow->Translate(text);
}

void QuorvaneAdaptor::TranslateSelection() {
    mWindow->Ask(WindowRequest::TranslateSelection);
}

void QuorvaneAdaptor::Show() {
    mWindow->Ask(WindowRequest::Show);
}

void QuorvaneAdaptor::TranslateScreenArea() {
    mWindow->Ask(WindowRequest::TranslateScreenArea);
}

void QuorvaneAdaptor::ChooseServices() {
    mWindow->Ask(WindowRequest::ChooseServices);
}

void QuorvaneAdaptor::UseServices(const QString &services) {
    mWindow->UseServices(services);
}

ApplicationAdaptor::ApplicationAdaptor(WindowOnBus *window)
    : QDBusAbstractAdaptor(window), mWindow(window) {}

// The platform data is ignored; activation only shows the window.
void ApplicationAdaptor::Activate(const QVariantMap &) {
    mWindow->Ask(WindowRequest::Show);
}

void ApplicationAdaptor::Open(const QStringList &, const QVariantMap &) {
    mWindow->Ask(WindowRequest::Show);
}

void ApplicationAdaptor::ActivateAction(const QString &name, const QVariantList &,
                                        const QVariantMap &) {
    static const QMap<QString, WindowRequest> kActions = {
        {u"translate-selection"_s, WindowRequest::TranslateSelection},
        {u"translate-screen-area"_s, WindowRequest::TranslateScreenArea},
        {u"services"_s, WindowRequest::ChooseServices}};
    // Only the three listed names match; any other name, "show" included, gets an InvalidArgs
    // error.
    if (const auto action = kActions.constFind(name); action != kActions.cend()) {
        mWindow->Ask(*action);
    } else {
        mWindow->RefuseAction(name);
    }
}

}  // namespace quorvane
