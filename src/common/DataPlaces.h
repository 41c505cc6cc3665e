#pragma once

#include <QCoreApplication>
#include <QString>

namespace quorvane {

// The "share" folder of Quorvane's installation: inside the program's folder in the Windows
// package, beside the program's bin folder elsewhere. Needs the application object.
inline QString ShareFolder() {
#ifdef Q_OS_WIN
    return QCoreApplication::applicationDirPath() + QStringLiteral("/share");
#else
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../share");
#endif
}

// Where data from another project lies: on Windows at `inPackage` in the share folder, where the
// package puts it; elsewhere at `onDebian`, where that project's Debian package puts it.
inline QString OtherProjectData([[maybe_unused]] const QString &onDebian,
                                [[maybe_unused]] const QString &inPackage) {
#ifdef Q_OS_WIN
    return ShareFolder() + u'/' + inPackage;
#else
    return onDebian;
#endif
}

// What the user can do when such data, or a library, is missing: `debianAdvice` where Debian's
// packages bring them; on Windows, whose package brings them all, reinstalling Quorvane.
inline QString MissingPartAdvice([[maybe_unused]] const QString &debianAdvice) {
#ifdef Q_OS_WIN
    return QStringLiteral("请重新安装 Quorvane。");
#else
    return debianAdvice;
#endif
}

}  // namespace quorvane
