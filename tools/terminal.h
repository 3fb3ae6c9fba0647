#pragma once

#include <QString>

#include <optional>

// Secrets the admin tool reads: from the terminal with its echo off, or from standard input. Never
// from the command line, which every user of the machine sees in the process list and which stays in
// the shell's history.
namespace tools::terminal {

// Writes `prompt` on standard error and reads one line from the terminal with its echo off (back on
// whatever happens). No value when standard input is not a terminal or ends before anything is typed.
std::optional<QString> askHidden(const QString &prompt);

// The first line of standard input (a pipe or a file), without its line end. No value when the input
// is empty.
std::optional<QString> readLine();

} // namespace tools::terminal
