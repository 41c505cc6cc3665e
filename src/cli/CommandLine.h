#pragma once

#include <QIODevice>
#include <QStringList>
#include <optional>

#include "cli/TerminalSpeech.h"
#include "common/ExitStatus.h"
#include "common/WindowRequest.h"
#include "config/Configuration.h"
#include "translation/modPub.h"

namespace quorvane {

// One translation from a terminal, or a comparison of the chain's services: `arguments` as the
// program got them (its name first), the text from them or else from `input`, the translation
// or the answers on `output`, messages on `errors`; or, with --speak, the text read aloud through
// `play`. Returns the exit status. Needs only a QCoreApplication, whose events it dispatches while
// the services answer; of `context`, the limits and the certificate authorities count.
int RunCommandLine(const QStringList &arguments, QIODevice &input, QIODevice &output,
                   QIODevice &errors, const FetchContext &context = {}, const PlayAloud &play = {});

struct WindowRun {
    ServiceChainOrError service;
    WindowRequest request = WindowRequest::Show;
    QString settingsProblem{};  // what the saved file had that was passed over
    ChainOrigin origin = ChainOrigin::Saved;
    QString serviceOption{};  // --service's value as given, for a window that already runs
};

// A window run, when `arguments` ask for the window: nothing but the program's name, the service
// option, and one of --selection, --screen-area and --services. None when they ask for a run from
// a terminal.
std::optional<WindowRun> WindowRunOf(const QStringList &arguments);
// Whether `arguments` may hold options of Qt's own (-platform, -style, ...), which only the
// window's application takes out: a word after a single dash.
bool MayHoldQtOptions(const QStringList &arguments);

}  // namespace quorvane
