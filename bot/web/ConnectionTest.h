#pragma once
// The web page's "Test connection": asks the game server for its name with the address, port and
// rcon password of settings.txt (so it works while the core is stopped), and says in the status
// log and to the page what came back.

#include <functional>
#include <string>

#include "bot/core/StatusText.h"

namespace quorvane {

class Bot;
class ControlTurns;

class ConnectionTest {
  public:
    enum class State { Idle, Waiting, Done };

    ConnectionTest(Bot& bot, ControlTurns& turns, std::function<void(const StatusText&)> display);

    // Asks for a test unless one is waiting already.
    void Request();

    State state() const { return state_; }
    bool ok() const { return ok_; }
    // What the test found, in UTF-8.
    std::string result() const;

  private:
    void Run();

    Bot& bot_;
    ControlTurns& turns_;
    std::function<void(const StatusText&)> display_;
    State state_ = State::Idle;
    bool ok_ = false;
    // In the server's code page.
    std::string result_;
};

}  // namespace quorvane
