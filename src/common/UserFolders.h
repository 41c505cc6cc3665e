#pragma once

#include <QDir>
#include <QStandardPaths>

namespace quorvane {

// Quorvane's folders among the user's own, where the platform keeps each kind: on Windows the
// settings in the roaming %APPDATA%, the history and caches in %LOCALAPPDATA%; elsewhere the XDG
// folders.
#ifdef Q_OS_WIN
inline QString SettingsFolder() {
    const QString roaming = qEnvironmentVariable("APPDATA");
    return (roaming.isEmpty()
                ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                : QDir::fromNativeSeparators(roaming)) +
           QStringLiteral("/Quorvane");
}
inline QString DataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Quorvane");
}
inline QString CacheFolder() {
    return DataFolder() + QStringLiteral("/cache");
}
#else
inline QString SettingsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/quorvane");
}
inline QString DataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/quorvane");
}
inline QString CacheFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/quorvane");
}
#endif

}  // namespace quorvane
