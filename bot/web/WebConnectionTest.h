#pragma once
// The web page's "Test connection": asks the game server for its name through the bot's gateway
// when the control is free (never from inside a request), with the address, port and rcon
// password given, else those of settings.txt (so it works while the core is stopped), and says in
// the status log and to the page what came back.

#include <functional>
#include <optional>
#include <string>

#include "bot/core/StatusText.h"

namespace quorvane {

class Bot;
class ControlTurns;

struct ServerAddress {
    std::string host;
    int port = 0;
    std::string password;
};

class WebConnectionTest {
  public:
    enum class State { Idle, Waiting, Done };

    WebConnectionTest(Bot& bot, ControlTurns& turns,
                      std::function<void(const StatusText&)> display);

    // Asks for a test unless one is waiting already; without a server, settings.txt's.
    void Request(std::optional<ServerAddress> server);

    State state() const { return state_; }
    // What the test found, in UTF-8.
    std::string result() const;

  private:
    void Run();

    Bot& bot_;
    ControlTurns& turns_;
    std::function<void(const StatusText&)> display_;
    std::optional<ServerAddress> server_;
    State state_ = State::Idle;
    // In the server's code page.
    std::string result_;
};

}  // namespace quorvane
