#pragma once

#include <QObject>
#include <QPointer>

#include "config/Configuration.h"

class QDialog;
class QWidget;

namespace quorvane {

class StatusLine;
class TranslateCommand;

// The services a window translates through: the chain and where it came from (the saved choice,
// or one given for this run only), the services dialog that edits the saved choice, and the chain
// that a later start hands over.
class WindowServices : public QObject {
    Q_OBJECT

public:
    WindowServices(TranslateCommand &command, StatusLine &status, QWidget &window);

    // Opens the services dialog over the window, or raises the one that is open; the chain that
    // it keeps serves the translations from then on.
    void Choose();
    // Translates through `chain` from now on; where it came from decides what the dialog edits.
    void UseForSession(const ServiceChain &chain, ChainOrigin origin);
    // Translates through the services that a later start gave with --service, for this session
    // only, and says so in the status line; a chain that cannot be used is reported there and the
    // window keeps its own.
    void UseFromStart(const QString &services);

signals:
    // The dialog kept another key for the selection, in QKeySequence's portable text.
    void selectionHotkeyChanged(const QString &keys);

private:
    void UseSaved(const SavedServices &saved);

    TranslateCommand &mCommand;
    StatusLine &mStatus;
    QWidget &mWindow;
    ChainOrigin mOrigin = ChainOrigin::Saved;
    QPointer<QDialog> mDialog;
};

}  // namespace quorvane
