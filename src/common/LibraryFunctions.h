#pragma once

#include <QLibrary>
#include <type_traits>

namespace quorvane {

// The functions of a shared library loaded at its first use, looked up by name one by one; the
// first that is missing, or a library that cannot be loaded, leaves it and every later one null.
class LibraryFunctions {
public:
    LibraryFunctions(const QString &name, int version)
        : mLibrary(FileName(name, version)), mFound(mLibrary.load()) {}
    // A library by its file's path, the suffix left to the platform.
    explicit LibraryFunctions(const QString &path) : mLibrary(path), mFound(mLibrary.load()) {}

    // The file of the library `name` of major version `version`: libNAME.so.VERSION on Linux,
    // libNAME-VERSION.dll, as libtool names it, on Windows.
    static QString FileName(const QString &name, int version) {
#ifdef Q_OS_WIN
        return QStringLiteral("lib%1-%2.dll").arg(name).arg(version);
#else
        return QStringLiteral("lib%1.so.%2").arg(name).arg(version);
#endif
    }

    // Sets `function` to the library's function called `name`; null when it, or one before it,
    // is missing.
    template <typename Function>
    void LookUp(Function &function, const char *name) {
        function = reinterpret_cast<Function>(mFound ? mLibrary.resolve(name) : nullptr);
        mFound = function != nullptr;
    }
    // Whether the library and every function so far were found.
    bool allFound() const {
        return mFound;
    }

private:
    QLibrary mLibrary;
    bool mFound;
};

}  // namespace quorvane
