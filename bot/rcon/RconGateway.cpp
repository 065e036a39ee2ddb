/*
 * Sends rcon commands through the frontend's rcon control and turns the replies into values or
 * status messages. RconExecIf is the one sending path: it marks exchanging_ for the whole call,
 * passes commandPause_ to WaitSeconds, asks an optional check, invokes the control and counts real
 * answers. RconExec calls it with no check. QueryVariable uses RconExec to read a variable; it
 * tells unknown commands, timeouts, password problems and fatal errors apart and retries once when
 * nothing came back.
 */
#include "bot/rcon/RconGateway.h"

#include "bot/core/BotError.h"
#include "bot/core/CoreSwitches.h"
#include "bot/core/Frontend.h"
#include "bot/core/LoadedSettings.h"
#include "bot/rcon/ReplyValue.h"
#include "bot/rcon/WaitSeconds.h"
#include "platform/Dispatch.h"

namespace quorvane {
namespace {

constexpr platform::DispId kSendRcon = 0x60030008;

// How the game versions word a server without an rcon password.
constexpr const char* kNoPasswordSet = "No rconpassword set on the server.";
constexpr const char* kNoPasswordSetCod2 =
    "The server must set 'rcon_password' for clients to use 'rcon'.";

// True only when text begins with prefix, because rfind starting at position 0 cannot match later
// in the text.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

RconGateway::RconGateway(Frontend& frontend, CoreSwitches& switches, const LoadedSettings& loaded)
    : frontend_(frontend), switches_(switches), loaded_(loaded) {}

// Turns the control's marker replies into a sentence for the admin, shows it and returns it. Any
// other reply gives an empty string and shows nothing.
std::string RconGateway::ExplainControlFailure(const std::string& reply) {
    std::string sentence;
    if (reply == "RCON_BADPASS") {
        sentence = loaded_.cod_rconpassword.empty()
                       ? "No rcon password is set: add the server's rcon password to "
                         "settings.txt as cod_rconpassword"
                       : "The game server rejected the rcon password: check cod_rconpassword in "
                         "settings.txt";
    } else if (reply == "RCON_NOPASS") {
        sentence = "The game server has no rcon password set: set rcon_password in its config";
    } else if (reply == "RCON_ERROR") {
        sentence = "The rcon request to " + loaded_.cod_serverip + " port " +
                   std::to_string(loaded_.cod_serverport) +
                   " could not be sent or was refused: check cod_serverip and cod_serverport in "
                   "settings.txt, and that the game server runs";
    }
    if (!sentence.empty()) {
        frontend_.display("> " + sentence);
    }
    return sentence;
}

std::string RconGateway::RconExec(const std::string& password, const std::string& command,
                                  const std::string& host, int port) {
    // With an empty check RconExecIf always returns a value, so the dereference holds.
    return *RconExecIf(password, command, host, port, {});
}

std::optional<std::string> RconGateway::RconExecIf(const std::string& password,
                                                   const std::string& command,
                                                   const std::string& host, int port,
                                                   const std::function<bool()>& stillWanted) {
    // exchanging_ stays true while any call is inside. outer is set from the flag before the
    // constructor body sets it, so only the outermost call resets the flag on exit, even when
    // Invoke throws.
    struct Exchange {
        bool& flag;
        bool outer = !flag;
        explicit Exchange(bool& f) : flag(f) { flag = true; }
        ~Exchange() {
            if (outer) {
                flag = false;
            }
        }
    } exchange(exchanging_);
    WaitSeconds(commandPause_, false);
    // The check is asked after the wait, so it reflects the moment the command goes out.
    if (stillWanted && !stillWanted()) {
        return std::nullopt;
    }
    platform::DispatchObject& rc = frontend_.RconControl();
    try {
        const platform::Variant result = rc.Invoke(
            kSendRcon, {host, static_cast<std::int32_t>(port), password, command, replyTimeoutMs_});
        std::string reply = result.ToText();
        // Only replies that mean the server answered count in answers_.
        if (reply != "RCON_TIMEOUT" && reply != "RCON_ERROR" && reply != "RCON_LIMITED") {
            ++answers_;
        }
        return reply;
    } catch (const platform::ControlError& e) {
        // A control failure reaches the caller as a BotError with kErrOtherFailure and the
        // control's own text.
        throw BotError(kErrOtherFailure, e.what());
    }
}

std::string RconGateway::RconQuery(const std::string& command) {
    // Every failure and an unknown variable become an empty string, the same as an empty value.
    return QueryVariable(command).value_or(std::string());
}

std::optional<std::string> RconGateway::QueryVariable(const std::string& command) {
    bool retried = false;
    for (;;) {
        const std::string reply = RconExec(loaded_.cod_rconpassword, command, loaded_.cod_serverip,
                                           loaded_.cod_serverport);
        // Servers end this reply with CR LF or with LF alone.
        const std::string unknown = "Unknown command \"" + command + "\"";
        // The server does not know the name: there is no value and no status line.
        if (reply == unknown + "\r\n" || reply == unknown + "\n") {
            return std::nullopt;
        }
        if (StartsWith(reply, kNoPasswordSet) || StartsWith(reply, kNoPasswordSetCod2) ||
            reply == "RCON_NOPASS") {
            frontend_.display("> Error while retrieving cvar: No rconpassword set on the server.");
            ExplainControlFailure("RCON_NOPASS");
            switches_.FatalError = true;
            return std::nullopt;
        }
        if (reply == "RCON_TIMEOUT" || reply == "RCON_LIMITED") {
            frontend_.display("> Warning: Rcon timed out.");
            if (reply == "RCON_LIMITED") {
                frontend_.display(
                    "> The game server may be limiting rcon requests (it drops them when too "
                    "many come in a short time): send fewer commands from this machine");
            }
            return std::nullopt;
        }
        if (StartsWith(reply, "RCON ERROR: ")) {
            frontend_.display("> Rcon error, unable to continue (" + reply + ")");
            switches_.FatalError = true;
            return std::nullopt;
        }
        if (reply != "NO_RESPONSE") {
            // RCON_NOPASS, RCON_TIMEOUT and RCON_LIMITED have already returned above, so only
            // RCON_BADPASS and RCON_ERROR yield a sentence here. That sentence becomes the cause
            // of any BotError that ReplyValue throws.
            const std::string cause = ExplainControlFailure(reply);
            try {
                return ReplyValue(reply);
            } catch (const BotError& error) {
                throw error.WithCause(cause);
            }
        }
        frontend_.display("> Warning: No rcon response recieved");
        // There is only one retry: a second NO_RESPONSE in a row gives no value.
        if (retried) {
            return std::nullopt;
        }
        retried = true;
    }
}

}  // namespace quorvane
