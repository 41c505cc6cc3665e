#pragma once

#include <QIODevice>
#include <QStringDecoder>
#include <memory>

namespace quorvane {

// `text` as a terminal may show it: the controls that could act on the terminal (ESC, the other
// C0 controls but tab, line feed and carriage return, DEL, and the C1 controls) are written as
// visible symbols, ESC as ␛ and the C1 controls, which have none, as �, so that no escape sequence
// of a service's answer or of a kept text reaches the terminal.
QString HarmlessOnTerminal(QStringView text);

// The terminal `terminal` written through: the UTF-8 text given, a character split between two
// writes too, goes on as HarmlessOnTerminal shows it.
class HarmlessTerminal : public QIODevice {
public:
    explicit HarmlessTerminal(std::unique_ptr<QIODevice> terminal);

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    std::unique_ptr<QIODevice> mTerminal;
    QStringDecoder mFromUtf8{QStringDecoder::Utf8};
};

}  // namespace quorvane
