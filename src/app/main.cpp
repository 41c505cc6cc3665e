#include <unistd.h>
#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>

#include <algorithm>
#include <cstdio>
#include <future>
#include <vector>

#include "app/FontConfigurationAhead.h"
#include "cli/CommandLine.h"
#include "platform/SessionWindow.h"
#include "ui/QuorvaneApplication.h"
#include "ui/WindowServices.h"
#include "ui/frmMain.h"
#include "voice/playback/SpeakerSink.h"

namespace {

// A run from a terminal needs no display, and makes no widget.
int RunFromTerminal(const QCoreApplication &) {
    QFile input;
    QFile output;
    QFile errors;
    // The descriptors, not C's streams, whose buffers would hold back a translation that is
    // written as it arrives.
    input.open(stdin, QIODevice::ReadOnly);
    output.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    errors.open(STDERR_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    return quorvane::RunCommandLine(QCoreApplication::arguments(), input, output, errors, {},
                                    quorvane::PlayOnSpeaker);
}

int RunFromTerminal(int argc, char **argv) {
    const QCoreApplication app(argc, argv);
    return RunFromTerminal(app);
}

// Whether the user chose Qt's platform: with -platform or QT_QPA_PLATFORM.
bool PlatformChosen(const QStringList &arguments) {
    return std::any_of(
               arguments.cbegin(), arguments.cend(),
               [](const QString &a) { return a == u"-platform" || a.startsWith(u"-platform="); }) ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// Whether a window can come up: on an X or a Wayland display, or on the platform the user chose.
bool WindowCanComeUp(const QStringList &arguments) {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || PlatformChosen(arguments);
}

// In a Wayland session Qt would choose its Wayland plugin, where keep-on-top, the centred place
// and the see-through corners cannot be had: Wayland lets a client neither raise nor place
// itself. Such desktops also run XWayland, so with an X display there and no platform chosen by
// the user the window runs on X11, and on Wayland only where there is no X display.
bool PrefersX11(const QStringList &arguments) {
    return !PlatformChosen(arguments) && !qEnvironmentVariableIsEmpty("DISPLAY");
}

// The window's arguments: the program's own, which Qt's options are taken out of, and the X11
// preference when it applies.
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

}  // namespace

int main(int argc, char **argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    std::optional<quorvane::WindowRun> run = quorvane::WindowRunOf(arguments);
    if (!run && !quorvane::MayHoldQtOptions(arguments)) {
        return RunFromTerminal(argc, argv);
    }
    // Qt would end the program with advice to reinstall it.
    if (!WindowCanComeUp(arguments)) {
        std::fputs(
            "The window needs a desktop session (DISPLAY or WAYLAND_DISPLAY); from a terminal, "
            "translate with quorvane --ja2ch TEXT, --ch2ja TEXT or --auto TEXT (--help says "
            "more).\n",
            stderr);
        return quorvane::ExitStatus::Unavailable;
    }
    std::future<void> fontConfiguration = quorvane::ReadFontConfigurationAhead();
    std::vector<char *> windowArguments = WindowArguments(argc, argv, arguments);
    int windowArgumentCount = int(windowArguments.size()) - 1;
    quorvane::QuorvaneApplication app(windowArgumentCount, windowArguments.data());
    if (!run) {
        // What Qt's options leave: a window run, or else a run from a terminal.
        run = quorvane::WindowRunOf(QCoreApplication::arguments());
        if (!run) {
            return RunFromTerminal(app);
        }
    }
    if (!run->service.chain) {
        std::fprintf(stderr, "%s\n", qPrintable(run->service.error));
        return quorvane::ExitStatus::Usage;
    }
    // One window a session: a later start hands its request to the window that runs, also to one
    // that took the name while this one was starting. The bus is asked on a thread while Qt reads
    // the installed fonts, which the window needs first.
    using quorvane::SessionWindow;
    std::future<bool> handedOver = std::async(std::launch::async, [&run] {
        return SessionWindow::AskRunningWindow(run->request, run->serviceOption);
    });
    fontConfiguration.wait();
    (void)QFontDatabase::families();
    if (handedOver.get()) {
        return 0;
    }
    // Keys only for a window of its own: a hand-over asks no Secret Service.
    const quorvane::KeyedChain keyed = quorvane::WithKeys(*run->service.chain);
    if (!keyed.chain.chain) {
        std::fprintf(stderr, "%s\n", qPrintable(keyed.chain.error));
        return keyed.failureStatus;
    }
    quorvane::frmMain window(*keyed.chain.chain);
    window.services().UseForSession(*keyed.chain.chain, run->origin);
    SessionWindow session(window.requests());
    if (session.ClaimName() == SessionWindow::Claim::HeldByAnother &&
        SessionWindow::AskRunningWindow(run->request, run->serviceOption)) {
        return 0;
    }
    // A window that would cover the screen's text comes up once the area is chosen.
    if (run->request != quorvane::WindowRequest::TranslateScreenArea) {
        window.show();
    }
    if (!run->settingsProblem.isEmpty()) {
        window.ReportSettingsProblem(run->settingsProblem);
    }
    if (run->request != quorvane::WindowRequest::Show) {
        QMetaObject::invokeMethod(
            &window, [&window, request = run->request] { window.requests().Fulfil(request); },
            Qt::QueuedConnection);
    }
    return app.exec();
}
