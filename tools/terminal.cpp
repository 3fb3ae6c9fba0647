/*
 * Reads one line of standard input, either plainly (readLine) or, on Unix, with the terminal's
 * echo switched off around the read (askHidden). Both go through lineOfInput, which stops at the
 * first newline or at end of input and drops a trailing carriage return. An empty line ended by
 * Enter gives an empty string; only end of input with nothing read gives no value.
 */
#include "tools/terminal.h"

#include <QtGlobal>

#include <cstdio>
#include <string>

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

namespace tools::terminal {

namespace {

// One line of standard input; `ended` tells whether a line end was met.
std::string lineOfInput(bool &ended)
{
    std::string line;
    int c;
    ended = false;
    while ((c = std::fgetc(stdin)) != EOF) {
        if (c == '\n') {
            ended = true;
            break;
        }
        line.push_back(char(c));
    }
    // A line typed as "abc\r\n" comes back as "abc".
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace

std::optional<QString> askHidden(const QString &prompt)
{
#ifdef Q_OS_UNIX
    if (!isatty(STDIN_FILENO))
        return std::nullopt;
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    termios saved{};
    // When the settings cannot be read, the line is still read, only with echo on.
    const bool canHide = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (canHide) {
        termios hidden = saved;
        hidden.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also discards anything typed before the prompt and not yet read.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    }
    bool ended = false;
    const std::string line = lineOfInput(ended);
    if (canHide)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::fputc('\n', stderr);
    if (!ended && line.empty())
        return std::nullopt;
    return QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
#else
    (void)prompt;
    return std::nullopt;
#endif
}

std::optional<QString> readLine()
{
    bool ended = false;
    const std::string line = lineOfInput(ended);
    if (!ended && line.empty())
        return std::nullopt;
    return QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
}

} // namespace tools::terminal
