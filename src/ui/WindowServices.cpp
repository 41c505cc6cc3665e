/*
 * Keeps the chain's origin and at most one open services dialog. Choose opens the dialog on the
 * command's current chain, that origin and the services saved in the settings; when it is
 * accepted, UseSaved adds keys to the chosen chain and sets it on the command as Saved.
 * UseFromStart does the same for services given at a later start, as Option, and reports on the
 * status line where UseSaved shows a warning box.
 */
#include "ui/WindowServices.h"

#include "app/TranslateCommand.h"
#include "ui/MessageBoxes.h"
#include "ui/ServicesDialog.h"
#include "ui/StatusLine.h"

namespace quorvane {

using namespace Qt::StringLiterals;

WindowServices::WindowServices(TranslateCommand &command, StatusLine &status, QWidget &window)
    : QObject(&window), mCommand(command), mStatus(status), mWindow(window) {}

void WindowServices::Choose() {
    // The QPointer empties when the dialog deletes itself on close, so a closed dialog leads to a
    // new one.
    if (mDialog && mDialog->isVisible()) {
        mDialog->raise();
        mDialog->activateWindow();
        return;
    }
    auto *dialog = new ServicesDialog(mCommand.chain(), mOrigin, ReadSavedServices().saved,
                                      mCommand.environment(), &mWindow);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] { UseSaved(dialog->chosen()); });
    connect(dialog, &ServicesDialog::selectionHotkeyChanged, this,
            &WindowServices::selectionHotkeyChanged);
    mDialog = dialog;
    dialog->open();
}

// The chain that the dialog kept, with its keys as a start reads them: the user chose it, so it
// serves this run whatever the run started with.
void WindowServices::UseSaved(const SavedServices &saved) {
    // A saved choice without a chain keeps the command's current chain; either way the keys come
    // from the command's environment.
    const KeyedChain keyed =
        WithKeys(ChainOf(saved).chain.value_or(mCommand.chain()), mCommand.environment());
    if (!keyed.chain.chain) {
        ShowFailureBox(&mWindow, keyed.chain.error, {});
        return;
    }
    UseForSession(*keyed.chain.chain, ChainOrigin::Saved);
}

void WindowServices::UseForSession(const ServiceChain &chain, ChainOrigin origin) {
    mCommand.SetChain(chain);
    mOrigin = origin;
}

void WindowServices::UseFromStart(const QString &services) {
    const ServiceChainOrError chosen = ChosenServices(services).chain;
    // Keys are added only to services that were understood; a parse error passes through unchanged
    // and is reported below.
    const ServiceChainOrError keyed =
        chosen.chain ? WithKeys(*chosen.chain, mCommand.environment()).chain : chosen;
    if (!keyed.chain) {
        mStatus.setLine(u"错误:"_s + keyed.error);
        return;
    }
    UseForSession(*keyed.chain, ChainOrigin::Option);
    mStatus.setLine(u"本次运行使用命令行给出的服务 %1"_s.arg(ChainNames(*keyed.chain)));
}

}  // namespace quorvane
