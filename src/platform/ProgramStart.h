#pragma once

#include <QIODevice>
#include <QStringList>

#include <memory>
#include <vector>

namespace quorvane {

// How the program meets the system it starts on: its arguments, whether a window can come up,
// the arguments the window's application takes, and the terminal it talks through.

// The arguments the program was started with, as the system gave them.
QStringList ProgramArguments(int argc, char **argv);

// Whether a window can come up: on a display the platform has, or the one the user chose.
bool WindowCanComeUp(const QStringList &arguments);

// What to tell a user who asked for a window where none can come up.
QString NoWindowAdvice();

// The arguments for the window's application: the program's own, with the platform's preference
// where it has one. Ends with a null pointer, not counted in the application's argc.
std::vector<char *> WindowArguments(int argc, char **argv, const QStringList &arguments);

// The terminal's standard input, output and errors. Output is written as it arrives: nothing is
// held back in a buffer.
struct Terminal {
    std::unique_ptr<QIODevice> input;
    std::unique_ptr<QIODevice> output;
    std::unique_ptr<QIODevice> errors;
};
Terminal OpenTerminal();

}  // namespace quorvane
