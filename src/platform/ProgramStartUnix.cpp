#include "platform/ProgramStart.h"

#include <unistd.h>
#include <QFile>

#include <algorithm>

#include "platform/HarmlessTerminal.h"

namespace quorvane {

namespace {

// Whether the user chose Qt's platform: with -platform or QT_QPA_PLATFORM.
bool PlatformChosen(const QStringList &arguments) {
    return std::any_of(
               arguments.cbegin(), arguments.cend(),
               [](const QString &a) { return a == u"-platform" || a.startsWith(u"-platform="); }) ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// In a Wayland session Qt would choose its Wayland plugin, where keep-on-top, the centred place
// and the see-through corners cannot be had: Wayland lets a client neither raise nor place
// itself. Such desktops also run XWayland, so with an X display there and no platform chosen by
// the user the window runs on X11, and on Wayland only where there is no X display.
bool PrefersX11(const QStringList &arguments) {
    return !PlatformChosen(arguments) && !qEnvironmentVariableIsEmpty("DISPLAY");
}

std::unique_ptr<QIODevice> OpenDescriptor(int descriptor, QIODevice::OpenMode mode) {
    auto file = std::make_unique<QFile>();
    file->open(descriptor, mode);
    return file;
}

// A terminal is written through HarmlessTerminal; a pipe or a file gets the text byte for byte,
// as the program that reads it or the user's editor wants it.
std::unique_ptr<QIODevice> OpenOutput(int descriptor) {
    std::unique_ptr<QIODevice> file =
        OpenDescriptor(descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (isatty(descriptor)) {
        return std::make_unique<HarmlessTerminal>(std::move(file));
    }
    return file;
}

}  // namespace

QStringList ProgramArguments(int argc, char **argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    return arguments;
}

bool WindowCanComeUp(const QStringList &arguments) {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || PlatformChosen(arguments);
}

QString NoWindowAdvice() {
    return QStringLiteral(
        "The window needs a desktop session (DISPLAY or WAYLAND_DISPLAY); from a terminal, "
        "translate with quorvane --ja2ch TEXT, --ch2ja TEXT or --auto TEXT (--help says more).");
}

std::vector<char *> WindowArguments(int argc, char **argv, const QStringList &arguments) {
    static char platform[] = "-platform";
    static char x11First[] = "xcb;wayland";
    std::vector<char *> windowArguments(argv, argv + argc);
    if (PrefersX11(arguments)) {
        windowArguments.insert(windowArguments.end(), {platform, x11First});
    }
    windowArguments.push_back(nullptr);
    return windowArguments;
}

// The descriptors, not C's streams, whose buffers would hold back a translation that is written
// as it arrives.
Terminal OpenTerminal() {
    return {OpenDescriptor(STDIN_FILENO, QIODevice::ReadOnly), OpenOutput(STDOUT_FILENO),
            OpenOutput(STDERR_FILENO)};
}

}  // namespace quorvane
