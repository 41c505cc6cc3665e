#include "platform/SelectionHotkey.h"

namespace quorvane {

// The desktops' shortcuts ask for the selection: nothing is held here.
struct SelectionHotkey::Held {};

bool SelectionHotkey::exists() {
    return false;
}

QString SelectionHotkey::Problem(const QKeySequence &) {
    return {};
}

SelectionHotkey::SelectionHotkey(QObject *parent) : QObject(parent) {}

SelectionHotkey::~SelectionHotkey() = default;

QString SelectionHotkey::Hold(const QKeySequence &) {
    return {};
}

}  // namespace quorvane
