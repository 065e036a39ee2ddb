#pragma once
// Hides what is typed at the terminal (a password) for the life of the object; does nothing when
// standard input is not a terminal or echo is to stay on.

namespace quorvane {

class TerminalEcho {
  public:
    explicit TerminalEcho(bool on);
    ~TerminalEcho();
    TerminalEcho(const TerminalEcho&) = delete;
    TerminalEcho& operator=(const TerminalEcho&) = delete;

  private:
    bool restore_ = false;
    unsigned long savedFlags_ = 0;
};

}  // namespace quorvane
