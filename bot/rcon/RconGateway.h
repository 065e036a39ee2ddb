#pragma once
// The bot's only way to the game server: one rcon control on the hidden window frmCoD, one second
// of pause before every command, and the reading of server variables from the replies.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quorvane {

class Frontend;
struct CoreSwitches;
struct LoadedSettings;

class RconGateway {
  public:
    RconGateway(Frontend& frontend, CoreSwitches& switches, const LoadedSettings& loaded);

    // Sends one command after the pause and returns the control's result unchanged: the reply, or
    // "RCON_TIMEOUT", "RCON_ERROR", "RCON_BADPASS", "RCON_NOPASS", "RCON_LIMITED". A control that
    // cannot be created is an error for the caller.
    std::string RconExec(const std::string& password, const std::string& command,
                         const std::string& host, int port);

    // As RconExec, but asks stillWanted after the pause, the moment before sending: when it says
    // no, nothing is sent and there is no result.
    std::optional<std::string> RconExecIf(const std::string& password, const std::string& command,
                                          const std::string& host, int port,
                                          const std::function<bool()>& stillWanted);

    // Sends command with the loaded connection settings and returns the variable's value from the
    // reply, or the empty text after a failure it has reported. A reply that holds no value is the
    // out-of-range error for the caller.
    std::string RconQuery(const std::string& command);

    // As RconQuery, but tells a variable the server does not know, or a query that failed (and
    // was reported), from one whose value is empty: nothing for those.
    std::optional<std::string> QueryVariable(const std::string& command);
    // How many commands the server has answered since the program started; a start that sees
    // this unchanged across its queries heard nothing from the server.
    std::uint64_t Answers() const { return answers_; }
    // True from the pause before a command until its result: events handled in the wait for the
    // reply (a front's request, a timer) must not start a command of their own, which would take
    // the control's one exchange over.
    bool Exchanging() const { return exchanging_; }

    // The pause before every command: one second. Tests that send many commands shorten it.
    void SetCommandPauseForTests(double seconds) { commandPause_ = seconds; }
    // How long a command waits for its reply: 5000 ms. Tests of a silent server shorten it (the
    // control takes 100 ms at the least).
    void SetReplyTimeoutForTests(std::int32_t milliseconds) { replyTimeoutMs_ = milliseconds; }

  private:
    // The control's own failure words hold no value; an admin reads what to fix before the error
    // that follows. The sentence shown (without its "> "), or empty for a reply that is no such
    // failure.
    std::string ExplainControlFailure(const std::string& reply);

    Frontend& frontend_;
    CoreSwitches& switches_;
    const LoadedSettings& loaded_;
    double commandPause_ = 1.0;
    std::int32_t replyTimeoutMs_ = 5000;
    std::uint64_t answers_ = 0;
    bool exchanging_ = false;
};

}  // namespace quorvane
