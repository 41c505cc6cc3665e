#pragma once

#include <QString>

#include "translation/Services.h"
#include "translation/TranslateRequest.h"

namespace quorvane {

// Who reads a message: a window user has no terminal to give an option in.
enum class MessageReader { Window, Terminal };
// The message shown when no data came back from the service at `serviceRoot`. A window's points
// to 帮助; a terminal's, which has no such button, to the service's help page where it has one.
QString FailureMessage(const QString &serviceRoot, MessageReader reader = MessageReader::Window,
                       const QString &helpPage = {});
// The message shown when the service refuses requests for now; `reason` may be "".
QString RefusalMessage(const QString &reason, MessageReader reader);
// The message shown when a service refused its key; `reason` is the service's own, or "".
QString KeyRefusedMessage(const QString &service, const QString &reason, MessageReader reader);
// The message shown when no service of the chain has the key it needs: which keys, and how to
// give them.
QString NoKeyMessage(const ServiceChain &chain, MessageReader reader);
// The status lines after a refusal, a refused key, and a chain without keys.
QString RefusalStatus();
QString KeyRefusedStatus();
QString NoKeyStatus();
// Why a translation failed, in the words of the exchange or the service: the one service's
// reason, or a line for each service of a chain.
QString FailureCause(const TranslateResult &result, const ServiceChain &chain);
// Why `chain` gave no translation, as the window says it: its failure box's words, or for an
// answer without a translation, its status line's. For a result without a translation only.
QString WindowFailureMessage(const TranslateResult &result, const ServiceChain &chain);
// The status line while a translation is under way.
QString BusyStatus();
// The status line after the user cancelled a translation.
QString CancelledStatus();
// The status shown for an empty input, and for an answer that holds no translation.
QString EmptyInputMessage();
QString NoTranslationMessage();

}  // namespace quorvane
