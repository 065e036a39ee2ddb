/*
 * Turns terminal echo off in the constructor and puts the saved local flags back in the
 * destructor; on systems other than Unix both do nothing.
 */
#include "bot/headless/TerminalEcho.h"

#if defined(__unix__)
#include <termios.h>
#include <unistd.h>
#endif

namespace quorvane {

TerminalEcho::TerminalEcho(bool on) {
#if defined(__unix__)
    termios settings{};
    // Any of these cases leaves restore_ false, so the destructor touches nothing.
    if (on || ::isatty(STDIN_FILENO) == 0 || ::tcgetattr(STDIN_FILENO, &settings) != 0) {
        return;
    }
    savedFlags_ = settings.c_lflag;
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    restore_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &settings) == 0;
#else
    (void)on;
#endif
}

TerminalEcho::~TerminalEcho() {
#if defined(__unix__)
    termios settings{};
    if (restore_ && ::tcgetattr(STDIN_FILENO, &settings) == 0) {
        settings.c_lflag = static_cast<tcflag_t>(savedFlags_);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &settings);
    }
#endif
}

}  // namespace quorvane
