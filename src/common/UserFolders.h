#pragma once

#include <QDir>
#include <QStandardPaths>

namespace quorvane {

// Quorvane's folders among the user's own, where the platform keeps each kind: on Windows the
// settings in the roaming %APPDATA%, the history and caches in %LOCALAPPDATA%; elsewhere the XDG
// folders.
#ifdef Q_OS_WIN
// Quorvane's folder in the one that the environment's `variable` names, as Windows sets it, else
// in Qt's `location`.
inline QString QuorvaneFolderIn(const char *variable, QStandardPaths::StandardLocation location) {
    const QString folder = qEnvironmentVariable(variable);
    return (folder.isEmpty() ? QStandardPaths::writableLocation(location)
                             : QDir::fromNativeSeparators(folder)) +
           QStringLiteral("/Quorvane");
}
inline QString SettingsFolder() {
    return QuorvaneFolderIn("APPDATA", QStandardPaths::GenericConfigLocation);
}
inline QString DataFolder() {
    return QuorvaneFolderIn("LOCALAPPDATA", QStandardPaths::GenericDataLocation);
}
inline QString CacheFolder() {
    return DataFolder() + QStringLiteral("/cache");
}
// The settings' and the data's folders as the help names them, with '/' between folders.
inline QString SettingsFolderAsNamed() {
    return QStringLiteral("%APPDATA%/Quorvane");
}
inline QString DataFolderAsNamed() {
    return QStringLiteral("%LOCALAPPDATA%/Quorvane");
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
inline QString SettingsFolderAsNamed() {
    return QStringLiteral("$XDG_CONFIG_HOME/quorvane");
}
inline QString DataFolderAsNamed() {
    return QStringLiteral("$XDG_DATA_HOME/quorvane");
}
#endif

}  // namespace quorvane
