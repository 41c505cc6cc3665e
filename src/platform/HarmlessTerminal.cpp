#include "platform/HarmlessTerminal.h"

namespace quorvane {

namespace {

constexpr char16_t kDeleteSymbol = u'\u2421';    // ␡
constexpr char16_t kC0SymbolsStart = u'\u2400';  // ␀, ␁, ... ␟
constexpr char16_t kReplacementCharacter = u'\uFFFD';

// What a terminal shows in place of `c`; `c` itself when it is no control that could act on it.
QChar Shown(QChar c) {
    const char16_t code = c.unicode();
    if (code == u'\t' || code == u'\n' || code == u'\r') {
        return c;
    }
    if (code < 0x20) {
        return QChar(char16_t(kC0SymbolsStart + code));
    }
    if (code == 0x7f) {
        return QChar(kDeleteSymbol);
    }
    // The C1 controls have no symbols of their own.
    if (code >= 0x80 && code <= 0x9f) {
        return QChar(kReplacementCharacter);
    }
    return c;
}

}  // namespace

QString HarmlessOnTerminal(QStringView text) {
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        shown.append(Shown(c));
    }
    return shown;
}

HarmlessTerminal::HarmlessTerminal(std::unique_ptr<QIODevice> terminal)
    : mTerminal(std::move(terminal)) {
    open(WriteOnly | Unbuffered);
}

qint64 HarmlessTerminal::readData(char *, qint64) {
    return -1;
}

qint64 HarmlessTerminal::writeData(const char *data, qint64 size) {
    const QString text = mFromUtf8.decode(QByteArrayView(data, size));
    const QByteArray shown = HarmlessOnTerminal(text).toUtf8();
    return mTerminal->write(shown) == shown.size() ? size : -1;
}

}  // namespace quorvane
