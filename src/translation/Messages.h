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
// The store that keeps the keys, as a sentence names it: the desktop's keyring, or Windows'
// Credential Manager.
QString KeyStoreWords();
// The status lines after a refusal, a refused key, and a chain without keys.
QString RefusalStatus();
QString KeyRefusedStatus();
QString NoKeyStatus();
// Why a translation failed, in the words of the exchange or the service: the one service's
// reason, or a line for each service of a chain.
QString FailureCause(const TranslateResult &result, const ServiceChain &chain);
// What an answer without a translation says to its reader.
struct OutcomeWords {
    QString status;   // the window's status line
    QString message;  // the window's box or the terminal's first line; "" for none
    QString brief;    // one line for a service tried alone: a test, a comparison's card
};
// The one table of the outcomes' words, for every reader: `result` of `chain`, which gave no
// translation.
OutcomeWords WordsOf(const TranslateResult &result, const ServiceChain &chain,
                     MessageReader reader);
// The status line while a translation runs.
QString BusyStatus();
// The status line after the user cancelled a translation.
QString CancelledStatus();
// The status shown for an empty input, and for an answer that holds no translation.
QString EmptyInputMessage();
QString NoTranslationMessage();

}  // namespace quorvane
