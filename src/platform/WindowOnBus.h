#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusContext>
#include <QStringList>
#include <QVariantMap>

#include "common/WindowRequest.h"

namespace quorvane {

// The one window of a user's session on the session bus: the name com.example.quorvane, and at
// /com/example/quorvane its own interface and org.freedesktop.Application. Calls carry plain
// text only; no file or address that a call names is opened.
class WindowOnBus : public QObject, protected QDBusContext {
    Q_OBJECT

public:
    // The longest text a call may hand over, in UTF-16 code units.
    static constexpr qsizetype kLongestText = 1 << 20;

    enum class Claim { Served, NoBus, HeldByAnother };

    explicit WindowOnBus(RequestedWindow &window);

    // Takes the name and serves the window under it.
    Claim ClaimName();
    // Asks the window that holds the name for `request`, after it takes the services `services`
    // ("" for its own) for its session; false when there is none, or it does not answer.
    static bool AskRunningWindow(WindowRequest request, const QString &services = {});

    void Translate(const QString &text);
    // Asks the window for `request` once the call has been answered.
    void Ask(WindowRequest request);
    void UseServices(const QString &services);
    void RefuseAction(const QString &name);

private:
    bool Refuses(const QString &text, const QString &what);

    RequestedWindow &mWindow;
};

// com.example.quorvane
class QuorvaneAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.example.quorvane")

public:
    explicit QuorvaneAdaptor(WindowOnBus *window);

public slots:
    // Puts the text into the input box and translates it in the direction its kana choose.
    void Translate(const QString &text);
    void TranslateSelection();
    // Lets the user drag a rectangle over text on the screen, and translates its text.
    void TranslateScreenArea();
    void Show();
    // Opens the services dialog.
    void ChooseServices();
    // Translates through `services`, as --service writes them, for the rest of the session;
    // the saved choice stays as it is.
    void UseServices(const QString &services);

private:
    WindowOnBus *mWindow;
};

// org.freedesktop.Application, for launchers that start and activate applications over the bus.
class ApplicationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit ApplicationAdaptor(WindowOnBus *window);

public slots:
    void Activate(const QVariantMap &platformData);
    // Quorvane opens no files: the window only shows itself.
    void Open(const QStringList &uris, const QVariantMap &platformData);
    // "translate-selection", "translate-screen-area" and "services"; other actions are unknown.
    void ActivateAction(const QString &name, const QVariantList &parameter,
                        const QVariantMap &platformData);

private:
    WindowOnBus *mWindow;
};

}  // namespace quorvane
