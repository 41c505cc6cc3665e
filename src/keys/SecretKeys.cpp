/*
 * Keeps keys through QtKeychain under the single keychain service "quorvane", with the caller's
 * service name as the entry's key. Each call builds a job, runs it to its end through Run, and
 * turns the job's error into a sentence with ErrorOf. A missing entry is no error when reading or
 * forgetting. SecretServiceRuns asks the session D-Bus directly, without starting a job.
 */
#include "keys/SecretKeys.h"

#include <qt6keychain/keychain.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QEventLoop>
#include <QTimer>
#include <chrono>

namespace quorvane {

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Long enough for the user to unlock a keyring at its prompt.
constexpr auto kLongestWait = 60s;

const QString kKeychainService = u"quorvane"_s;

// Runs the job, which never falls back to a file, until it finishes; false when it did not in
// time.
bool Run(QKeychain::Job &job, const QString &service) {
    // The job lives on the caller's stack, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    // Without a fallback, a failing Secret Service is reported and the key is never written to a
    // plain file.
    job.setInsecureFallback(false);
    job.setKey(service);
    // The nested loop keeps delivering events while it waits, so other slots may run before Run
    // returns.
    QEventLoop wait;
    QObject::connect(&job, &QKeychain::Job::finished, &wait, &QEventLoop::quit);
    QTimer::singleShot(kLongestWait, &wait, &QEventLoop::quit);
    bool finished = false;
    // Whichever of the two connections to finished runs first, the flag is read only after exec
    // returns, so a timeout leaves it false.
    QObject::connect(&job, &QKeychain::Job::finished, &wait, [&finished] { finished = true; });
    job.start();
    wait.exec();
    return finished;
}

QString ErrorOf(const QKeychain::Job &job, bool finished) {
    if (!finished) {
        return u"The Secret Service did not answer within a minute."_s;
    }
    switch (job.error()) {
        case QKeychain::NoError:
            return {};
        case QKeychain::NoBackendAvailable:
            return NoSecretServiceMessage();
        case QKeychain::AccessDeniedByUser:
        case QKeychain::AccessDenied:
            return u"The Secret Service denied access to the key."_s;
        default:
            return u"The Secret Service failed: "_s + job.errorString();
    }
}

}  // namespace

QString KeyStoreName() {
    return u"the desktop's Secret Service"_s;
}

bool SecretServiceRuns() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    const QString name = u"org.freedesktop.secrets"_s;
    if (bus.interface()->isServiceRegistered(name)) {
        return true;
    }
    // A service that is not running but can be started by D-Bus activation counts as running.
    const QDBusReply<QStringList> activatable = bus.interface()->call(u"ListActivatableNames"_s);
    return activatable.isValid() && activatable.value().contains(name);
}

QString NoSecretServiceMessage() {
    return u"No Secret Service runs on this desktop: GNOME Keyring, KWallet or KeePassXC keep "
           u"keys. The key is written nowhere else."_s;
}

StoredKey ReadStoredKey(const QString &service) {
    QKeychain::ReadPasswordJob job(kKeychainService);
    const bool finished = Run(job, service);
    // EntryNotFound is handled before ErrorOf, which would otherwise report it through its default
    // branch as a failure.
    if (finished && job.error() == QKeychain::EntryNotFound) {
        return {};
    }
    if (const QString error = ErrorOf(job, finished); !error.isEmpty()) {
        return {std::nullopt, error};
    }
    return {job.textData()};
}

QString StoreKey(const QString &service, const QString &key) {
    QKeychain::WritePasswordJob job(kKeychainService);
    job.setTextData(key);
    const bool finished = Run(job, service);
    return ErrorOf(job, finished);
}

QString ForgetKey(const QString &service) {
    QKeychain::DeletePasswordJob job(kKeychainService);
    const bool finished = Run(job, service);
    // An entry that is already absent counts as forgotten, so this returns "".
    return finished && job.error() == QKeychain::EntryNotFound ? QString() : ErrorOf(job, finished);
}

}  // namespace quorvane
