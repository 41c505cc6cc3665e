/*
 * Reads and writes the user's INI settings file through QSettings and builds the translation chain
 * from it. ReadSavedServices checks each chain element and each service's fields with the same
 * parsers that --service uses, drops the bad ones and collects a problem message. ChosenServices
 * picks between the option, the environment and the saved chain, then fills empty fields from the
 * saved ones. WithKeys then adds each service's model and key and can reject the chain. Each
 * single setting has a read and write pair that opens the file anew, sets one key, syncs, and
 * turns a failed status into a message.
 */
#include "config/Configuration.h"

#include <QFileInfo>
#include <QSettings>

#include "common/ExitStatus.h"
#include "common/UserFolders.h"
#include "keys/SecretKeys.h"

namespace quorvane {

namespace {

using namespace Qt::StringLiterals;

// The part before '/' is the INI group, so this is "services" under [translation].
const QString kChainKey = u"translation/services"_s;
const QString kReadingsKey = u"readings/show"_s;
const QString kZoomKey = u"view/zoom"_s;
const QString kHistoryKeepingKey = u"history/keep"_s;
const QString kSelectionHotkeyKey = u"selection/hotkey"_s;

QString WriteProblem(const QSettings &settings) {
    // Read after sync, so it reflects the write to disk.
    return settings.status() == QSettings::NoError ? QString()
                                                   : u"配置文件无法写入：%1"_s.arg(SettingsPath());
}

// A switch of the file: its value, or `unset` where the file has none.
bool ReadSwitch(const QString &key, bool unset) {
    // Opened on each call, so every read sees the file as it is now. A stored string such as
    // "false" or "0" reads as false.
    return QSettings(SettingsPath(), QSettings::IniFormat).value(key, unset).toBool();
}

// "" when written, else why not. Other keys of the file are kept.
QString WriteValue(const QString &key, const QVariant &value) {
    QSettings settings(SettingsPath(), QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
    return WriteProblem(settings);
}

// The fields of one service, each checked as --service and the services check theirs.
ServiceFields ReadFields(const QSettings &settings, const Service &service, QStringList &problems) {
    const QString name = service.name.toString();
    // Taken from the service's own [NAME] group. Root and region are checked below; model is kept
    // as written.
    ServiceFields fields{settings.value(name + u"/root"_s).toString(),
                         settings.value(name + u"/region"_s).toString(),
                         settings.value(name + u"/model"_s).toString()};
    // Records the problem and clears the field, so the service goes on as if the file gave none.
    const auto passOver = [&](QString &field, const QString &key) {
        problems.append(u"配置文件中 [%1] 的 %2 无效，已忽略"_s.arg(name, key));
        field.clear();
    };
    // A root is valid when "NAME=ROOT" parses as a --service chain.
    if (!fields.root.isEmpty() && !ParseServiceChain(name + u'=' + fields.root).chain) {
        passOver(fields.root, u"root"_s);
    }
    if (!fields.region.isEmpty() && !RegionProblem(service, fields.region).isEmpty()) {
        passOver(fields.region, u"region"_s);
    }
    return fields;
}

// An element of the file's chain as --service takes it, "NAME" or "NAME=ROOT"; an unknown service
// is passed over, and a root that --service would refuse leaves the name alone.
std::optional<QString> ReadChainElement(const QString &element, QStringList &problems) {
    // Text before the first '=', trimmed, so "NAME = ROOT" gives "NAME".
    const QString name = element.section(u'=', 0, 0).trimmed();
    if (!ServiceNamed(name)) {
        problems.append(u"配置文件中的翻译服务“%1”未知，已忽略"_s.arg(name));
        return std::nullopt;
    }
    if (!element.contains(u'=')) {
        return name;
    }
    // Everything after the first '=' is kept, so a root that holds '=' stays whole.
    const QString named = name + u'=' + element.section(u'=', 1).trimmed();
    if (!ParseServiceChain(named).chain) {
        problems.append(u"配置文件中翻译服务“%1”的地址无效，已忽略"_s.arg(name));
        // A bad root drops only the root: the service stays in the chain without it.
        return name;
    }
    return named;
}

}  // namespace

QString SettingsPath() {
    return SettingsFolder() + u"/quorvane.conf"_s;
}

SavedServicesRead ReadSavedServices() {
    const QString path = SettingsPath();
    const QFileInfo file(path);
    // No file is not a problem: empty saved services and no message.
    if (!file.exists()) {
        return {};
    }
    const QSettings settings(path, QSettings::IniFormat);
    // A folder in its place, an unreadable file, or a QSettings error gives empty services with a
    // message.
    if (!file.isFile() || !file.isReadable() || settings.status() != QSettings::NoError) {
        return {{}, u"配置文件无法读取，已忽略：%1"_s.arg(path)};
    }
    SavedServicesRead read;
    QStringList problems;
    // Written by hand without quotes, "NAME,OTHER" reads as a list of two.
    const QString chain = settings.value(kChainKey).toStringList().join(u',');
    // Empty parts, as in "A,,B" or a trailing comma, are skipped.
    for (const QString &element : chain.split(u',', Qt::SkipEmptyParts)) {
        if (std::optional<QString> kept = ReadChainElement(element, problems)) {
            read.saved.chain.append(*kept);
        }
    }
    // Fields are read for every known service, whether or not it is in the chain; only non-empty
    // ones are kept.
    for (const Service *service : Services()) {
        const ServiceFields fields = ReadFields(settings, *service, problems);
        if (!fields.isEmpty()) {
            read.saved.fields.insert(service->name.toString(), fields);
        }
    }
    read.problem = problems.join(u"；"_s);
    return read;
}

QString WriteSavedServices(const SavedServices &saved) {
    QSettings settings(SettingsPath(), QSettings::IniFormat);
    settings.setValue(kChainKey, saved.chain.join(u','));
    for (const Service *service : Services()) {
        const QString name = service->name.toString();
        const ServiceFields fields = saved.fields.value(name);
        for (const auto &[key, value] :
             {std::pair{u"root"_s, fields.root}, std::pair{u"region"_s, fields.region},
              std::pair{u"model"_s, fields.model}}) {
            // An empty field is removed, not written empty. A service missing from saved.fields
            // gets all three fields removed.
            if (value.isEmpty()) {
                settings.remove(name + u'/' + key);
            } else {
                settings.setValue(name + u'/' + key, value);
            }
        }
    }
    settings.sync();
    return WriteProblem(settings);
}

bool ReadReadingsShown() {
    return ReadSwitch(kReadingsKey, false);
}

QString WriteReadingsShown(bool shown) {
    return WriteValue(kReadingsKey, shown);
}

int ReadTextZoom() {
    bool number = false;
    const int percent =
        QSettings(SettingsPath(), QSettings::IniFormat).value(kZoomKey).toInt(&number);
    // A value that is not a number, such as "big", gives 100. Any number is returned as it stands.
    return number ? percent : 100;
}

QString WriteTextZoom(int percent) {
    return WriteValue(kZoomKey, percent);
}

bool ReadHistoryKeeping() {
    return ReadSwitch(kHistoryKeepingKey, true);
}

QString WriteHistoryKeeping(bool keep) {
    return WriteValue(kHistoryKeepingKey, keep);
}

// An empty string means no hotkey; the join puts back a comma that QSettings split.
QString ReadSelectionHotkey() {
    // Written by hand without quotes, "Ctrl+," reads as a list of two.
    return QSettings(SettingsPath(), QSettings::IniFormat)
        .value(kSelectionHotkeyKey, u"Ctrl+Alt+D"_s)
        .toStringList()
        .join(u',');
}

QString WriteSelectionHotkey(const QString &keys) {
    return WriteValue(kSelectionHotkeyKey, keys);
}

namespace {

// Each choice takes the saved fields that it does not give itself.
ServiceChainOrError WithSavedFields(ServiceChainOrError chosen, const SavedServices &saved) {
    // An error passes through untouched.
    if (!chosen.chain) {
        return chosen;
    }
    for (ServiceChoice &choice : *chosen.chain) {
        const ServiceFields fields = saved.fields.value(choice.service->name.toString());
        for (auto [own, savedField] :
             {std::pair{&choice.root, fields.root}, std::pair{&choice.region, fields.region},
              std::pair{&choice.model, fields.model}}) {
            // Only empty fields take the saved value. For example, --service NAME=ROOT keeps ROOT
            // but takes the saved region.
            if (own->isEmpty()) {
                *own = savedField;
            }
        }
    }
    return chosen;
}

}  // namespace

ChosenChain ChosenServices(const std::optional<QString> &option, const QString &environment) {
    const SavedServicesRead read = ReadSavedServices();
    // The saved chain goes in as one comma-joined string, the same form as a --service value.
    return {WithSavedFields(ChooseService(option, environment, read.saved.chain.join(u',')),
                            read.saved),
            read.problem,
            option                  ? ChainOrigin::Option
            : environment.isEmpty() ? ChainOrigin::Saved
                                    : ChainOrigin::Environment};
}

ServiceChainOrError ChainOf(const SavedServices &saved) {
    // With no option and no environment, this is the saved chain, else the build's default.
    return WithSavedFields(ChooseService(std::nullopt, {}, saved.chain.join(u',')), saved);
}

namespace {

// The Secret Service of one chain's keys: asked whether it runs once, at its first key; the
// first failure kept.
struct KeyStore {
    // Empty until the first keyed service asks, so a chain without keys never queries the Secret
    // Service.
    std::optional<bool> runs;
    QString error;

    QString KeyOf(const Service &service) {
        if (!runs) {
            runs = SecretServiceRuns();
        }
        // When the Secret Service is not running, the key is empty and no error is recorded.
        if (!*runs) {
            return {};
        }
        StoredKey stored = ReadStoredKey(service.name.toString());
        // Only the first error is kept; later ones are dropped.
        if (error.isEmpty()) {
            error = stored.error;
        }
        return stored.key.value_or(QString());
    }
};

// The key of a service, from the first place that has one: its environment variable, the one
// that gave its key before, or the Secret Service.
QString KeyOf(const Service &service, const QProcessEnvironment &environment, KeyStore &store) {
    // The store is asked only when both environment variables are empty.
    QString key = environment.value(KeyVariable(service));
    if (key.isEmpty() && !service.legacyKeyVariable.isEmpty()) {
        key = environment.value(service.legacyKeyVariable.toString());
    }
    return key.isEmpty() ? store.KeyOf(service) : key;
}

}  // namespace

KeyedChain WithKeys(ServiceChain chain, const QProcessEnvironment &environment) {
    KeyStore store;
    for (ServiceChoice &choice : chain) {
        // The model variable counts only for services that have a default model, and only when it
        // is set to something.
        if (const QString model = environment.value(ModelVariable(*choice.service));
            !choice.service->defaultModel.isEmpty() && !model.isEmpty()) {
            choice.model = model;
        }
        // A service whose key has no shape takes no key and skips both the key and the transport
        // checks.
        if (choice.service->key.shape.isEmpty()) {
            continue;
        }
        choice.key = KeyOf(*choice.service, environment, store);
        if (!choice.key.isEmpty()) {
            // An empty key is not checked here.
            if (const QString problem = KeyProblem(*choice.service, choice.key);
                !problem.isEmpty()) {
                // Stops at the first bad key: no chain, status 78, and no key store error.
                return {{std::nullopt, problem}, ExitStatus::NoKey};
            }
        }
        // Runs even when the key is empty, and rejects with 64.
        if (const QString problem = KeyTransportProblem(choice); !problem.isEmpty()) {
            return {{std::nullopt, problem}, ExitStatus::Usage};
        }
    }
    // On success the status field holds 0 and carries the store's first error, if there was one.
    return {{std::move(chain), {}}, ExitStatus::Translated, store.error};
}

}  // namespace quorvane
