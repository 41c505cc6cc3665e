#include <QCoreApplication>
#include <QFontDatabase>

#include <future>
#include <vector>

#include "app/FontConfigurationAhead.h"
#include "cli/CommandLine.h"
#include "platform/ProgramStart.h"
#include "platform/SessionWindow.h"
#include "ui/QuorvaneApplication.h"
#include "ui/WindowServices.h"
#include "ui/frmMain.h"
#include "voice/playback/SpeakerSink.h"

namespace {

// A run from a terminal needs no display, and makes no widget.
int RunFromTerminal(const QCoreApplication &) {
    const quorvane::Terminal terminal = quorvane::OpenTerminal();
    return quorvane::RunCommandLine(QCoreApplication::arguments(), *terminal.input,
                                    *terminal.output, *terminal.errors, {},
                                    quorvane::PlayOnSpeaker);
}

int RunFromTerminal(int argc, char **argv) {
    const QCoreApplication app(argc, argv);
    return RunFromTerminal(app);
}

// Says on the terminal why the program ends.
void Report(const QString &problem) {
    quorvane::OpenTerminal().errors->write(problem.toUtf8() + '\n');
}

}  // namespace

int main(int argc, char **argv) {
    const QStringList arguments = quorvane::ProgramArguments(argc, argv);
    std::optional<quorvane::WindowRun> run = quorvane::WindowRunOf(arguments);
    if (!run && !quorvane::MayHoldQtOptions(arguments)) {
        return RunFromTerminal(argc, argv);
    }
    // Qt would end the program with advice to reinstall it.
    if (!quorvane::WindowCanComeUp(arguments)) {
        Report(quorvane::NoWindowAdvice());
        return quorvane::ExitStatus::Unavailable;
    }
    std::future<void> fontConfiguration = quorvane::ReadFontConfigurationAhead();
    std::vector<char *> windowArguments = quorvane::WindowArguments(argc, argv, arguments);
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
        Report(run->service.error);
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
        Report(keyed.chain.error);
        return keyed.failureStatus;
    }
    quorvane::frmMain window(*keyed.chain.chain);
    window.services().UseForSession(*keyed.chain.chain, run->origin);
    SessionWindow session(window.requests());
    if (session.ClaimName() == SessionWindow::Claim::HeldByAnother &&
        SessionWindow::AskRunningWindow(run->request, run->serviceOption)) {
        return 0;
    }
    window.HoldSelectionHotkey();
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
