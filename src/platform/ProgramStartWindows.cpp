#include "platform/ProgramStart.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include "platform/HarmlessTerminal.h"

namespace quorvane {

namespace {

// A console, which holds its text in UTF-16: what is written to it comes as UTF-8 and is
// converted as it comes, a character split between two writes too; what is read from it is given
// as UTF-8. The console's code page plays no part.
class ConsoleDevice : public QIODevice {
public:
    ConsoleDevice(HANDLE console, OpenMode mode) : mConsole(console) { open(mode | Unbuffered); }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override {
        if (mRead.isEmpty() && !ReadTyped()) {
            return -1;
        }
        const qint64 size = qMin(maxSize, qint64(mRead.size()));
        memcpy(data, mRead.constData(), size_t(size));
        mRead.remove(0, size);
        return size;
    }

    qint64 writeData(const char *data, qint64 size) override {
        const QString text = mFromUtf8.decode(QByteArrayView(data, size));
        const auto *characters = reinterpret_cast<const wchar_t *>(text.utf16());
        for (qsizetype written = 0; written < text.size();) {
            DWORD now = 0;
            if (!WriteConsoleW(mConsole, characters + written, DWORD(text.size() - written), &now,
                               nullptr) ||
                now == 0) {
                return -1;
            }
            written += qsizetype(now);
        }
        return size;
    }

private:
    // Reads what the user typed, up to a line's end; false at the end of the input, which
    // Ctrl+Z at a line's start marks.
    bool ReadTyped() {
        wchar_t characters[4096];
        DWORD count = 0;
        if (!ReadConsoleW(mConsole, characters, DWORD(std::size(characters)), &count, nullptr) ||
            count == 0 || characters[0] == L'\x1a') {
            return false;
        }
        mRead = mToUtf8.encode(QStringView(characters, qsizetype(count)));
        return true;
    }

    HANDLE mConsole;
    QStringDecoder mFromUtf8{QStringDecoder::Utf8};
    QStringEncoder mToUtf8{QStringEncoder::Utf8};
    QByteArray mRead;
};

// Where the window's program, which has no console, writes when it was started without a pipe or
// a file: what it wrote is shown in a message box once all has been written, so that a mistyped
// option does not end the program in silence.
class MessageBoxDevice : public QIODevice {
public:
    explicit MessageBoxDevice(UINT icon) : mIcon(icon) { open(WriteOnly | Unbuffered); }
    ~MessageBoxDevice() override {
        const QString text = QString::fromUtf8(mWritten).trimmed();
        if (!text.isEmpty()) {
            MessageBoxW(nullptr, reinterpret_cast<const wchar_t *>(text.utf16()), L"Quorvane",
                        MB_OK | mIcon);
        }
    }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override {
        mWritten.append(data, size);
        return size;
    }

private:
    UINT mIcon;
    QByteArray mWritten;
};

// Standard stream `which` (descriptor `descriptor`): the console when it is one, written through
// HarmlessTerminal; else the pipe or file, its bytes passed as they are; else, for output, a
// message box, errors shown as such.
std::unique_ptr<QIODevice> OpenStandard(DWORD which, int descriptor, QIODevice::OpenMode mode) {
    const HANDLE handle = GetStdHandle(which);
    const bool attached = handle != nullptr && handle != INVALID_HANDLE_VALUE;
    const bool writing = mode.testFlag(QIODevice::WriteOnly);
    if (!attached && writing) {
        return std::make_unique<MessageBoxDevice>(which == STD_ERROR_HANDLE ? MB_ICONERROR
                                                                            : MB_ICONINFORMATION);
    }
    DWORD consoleMode = 0;
    if (attached && GetConsoleMode(handle, &consoleMode)) {
        auto console = std::make_unique<ConsoleDevice>(handle, mode);
        if (writing) {
            return std::make_unique<HarmlessTerminal>(std::move(console));
        }
        return console;
    }
    _setmode(descriptor, _O_BINARY);
    auto file = std::make_unique<QFile>();
    file->open(descriptor, mode);
    return file;
}

}  // namespace

// The command line as Windows keeps it, in UTF-16: `argv` has it in the ANSI code page, which
// cannot hold Japanese and Chinese together.
QStringList ProgramArguments(int, char **) {
    int count = 0;
    wchar_t **words = CommandLineToArgvW(GetCommandLineW(), &count);
    QStringList arguments;
    for (int i = 0; i < count; ++i) {
        arguments.append(QString::fromWCharArray(words[i]));
    }
    LocalFree(words);
    return arguments;
}

bool WindowCanComeUp(const QStringList &) {
    return true;
}

QString NoWindowAdvice() {
    return {};
}

std::vector<char *> WindowArguments(int argc, char **argv, const QStringList &) {
    std::vector<char *> windowArguments(argv, argv + argc);
    windowArguments.push_back(nullptr);
    return windowArguments;
}

Terminal OpenTerminal() {
    return {OpenStandard(STD_INPUT_HANDLE, 0, QIODevice::ReadOnly),
            OpenStandard(STD_OUTPUT_HANDLE, 1, QIODevice::WriteOnly | QIODevice::Unbuffered),
            OpenStandard(STD_ERROR_HANDLE, 2, QIODevice::WriteOnly | QIODevice::Unbuffered)};
}

}  // namespace quorvane
