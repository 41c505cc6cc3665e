#pragma once

#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

#include "translation/Services.h"

namespace quorvane {

// What the user gave of a service besides its key, which is never kept here.
struct ServiceFields {
    QString root;
    QString region;
    QString model;

    bool isEmpty() const { return root.isEmpty() && region.isEmpty() && model.isEmpty(); }
};

// The services chosen in the window, kept in $XDG_CONFIG_HOME/quorvane/quorvane.conf (Qt's INI
// format): the chain in order, each as --service writes it ("NAME" or "NAME=ROOT"), and each
// service's fields. A root in the chain comes before the one in the service's fields.
struct SavedServices {
    QStringList chain;
    QMap<QString, ServiceFields> fields;  // by service name
};

QString SettingsPath();
// What the file holds of known services, and why any of it was passed over: a file that cannot
// be read, a service or a field that cannot be one ("" when none was).
struct SavedServicesRead {
    SavedServices saved;
    QString problem;
};
SavedServicesRead ReadSavedServices();
// "" when written, else why not. Other keys of the file are kept.
QString WriteSavedServices(const SavedServices &saved);

// Whether the window shows how its texts are read ([readings] show), false until chosen.
bool ReadReadingsShown();
// "" when written, else why not. Other keys of the file are kept.
QString WriteReadingsShown(bool shown);
// The zoom of the window's boxes in percent ([view] zoom), as written: 100 until chosen, or where
// the file's is no number.
int ReadTextZoom();
// "" when written, else why not. Other keys of the file are kept.
QString WriteTextZoom(int percent);
// Whether translations are kept in the history: [history] keep in the same file, true unless it
// says false.
bool ReadHistoryKeeping();
// "" when written, else why not. Other keys of the file are kept.
QString WriteHistoryKeeping(bool keep);

// The key that translates the selection where the platform lets the window hold one
// ([selection] hotkey), in QKeySequence's portable text: Ctrl+Alt+D until chosen, "" for none.
QString ReadSelectionHotkey();
// "" when written, else why not. Other keys of the file are kept.
QString WriteSelectionHotkey(const QString &keys);

// Where a chain came from: the settings file (or the build's default when the file names none),
// --service, or QUORVANE_SERVICE.
enum class ChainOrigin { Saved, Option, Environment };

// The chain that --service's value gives, else the environment's QUORVANE_SERVICE, else the file,
// else the build's default; each service with the file's fields where the choice gives none.
struct ChosenChain {
    ServiceChainOrError chain;
    QString settingsProblem;  // as ReadSavedServices says it
    ChainOrigin origin = ChainOrigin::Saved;
};
ChosenChain ChosenServices(const std::optional<QString> &option,
                           const QString &environment = qEnvironmentVariable("QUORVANE_SERVICE"));
// The saved chain with its fields, else the build's default with them.
ServiceChainOrError ChainOf(const SavedServices &saved);

// The chain with the key of each service that takes one, from its variable in the environment
// (QUORVANE_KEY_NAME, else the one that gave it before), else from the desktop's Secret Service,
// and the model of a service of models from its variable (QUORVANE_NAME_MODEL), else its own. A
// key that cannot be one (78), or that would go out over plain HTTP (64), is no chain.
struct KeyedChain {
    ServiceChainOrError chain;
    int failureStatus;
    QString keyStoreError{};  // why the Secret Service gave no key, if it failed
};
KeyedChain WithKeys(ServiceChain chain, const QProcessEnvironment &environment =
                                            QProcessEnvironment::systemEnvironment());

}  // namespace quorvane
