#pragma once

#include <QString>

// The environment's variables that name the user's folders, which a test points at folders of its
// own, and the name of Quorvane's folder in each: on Windows %APPDATA% for the settings and
// %LOCALAPPDATA% for the history and the caches, each with Quorvane in it; elsewhere the XDG ones,
// each with quorvane in it.
namespace user_homes {

#ifdef Q_OS_WIN
inline constexpr char kSettingsHome[] = "APPDATA";
inline constexpr char kDataHome[] = "LOCALAPPDATA";
inline constexpr char kCacheHome[] = "LOCALAPPDATA";
inline const QString kOwnFolder = QStringLiteral("Quorvane");
#else
inline constexpr char kSettingsHome[] = "XDG_CONFIG_HOME";
inline constexpr char kDataHome[] = "XDG_DATA_HOME";
inline constexpr char kCacheHome[] = "XDG_CACHE_HOME";
inline const QString kOwnFolder = QStringLiteral("quorvane");
#endif

}  // namespace user_homes
