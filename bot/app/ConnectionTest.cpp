/*
 * Turns one sv_hostname exchange into a single sentence for the admin. The gateway's timeout and
 * error markers are checked first, then the refusal texts a server sends for a wrong or missing
 * rcon password, and last the hostname value itself.
 */
#include "bot/app/ConnectionTest.h"

#include "bot/rcon/MessageVariables.h"
#include "bot/rcon/RconGateway.h"
#include "bot/rcon/ReplyValue.h"

namespace quorvane {

std::string TestConnection(RconGateway& gateway, const std::string& host, int port,
                           const std::string& password) {
    const std::string where = host + " port " + std::to_string(port);
    const std::string reply = gateway.RconExec(password, "sv_hostname", host, port);
    if (reply == "RCON_TIMEOUT") {
        return "No answer from " + where +
               ": check the address and the port, and that the game server runs.";
    }
    if (reply == "RCON_ERROR") {
        return "Could not send to " + where + ": check the address.";
    }
    // Either wording counts as a refused password.
    if (reply.find("Bad rconpassword") != std::string::npos ||
        reply.find("Invalid password") != std::string::npos) {
        return "The game server at " + where + " answered, but refused the rcon password.";
    }
    if (reply.find("No rconpassword set") != std::string::npos ||
        reply.find("must set 'rcon_password'") != std::string::npos) {
        return "The game server at " + where +
               " answered, but has no rcon password set: set rcon_password in its configuration.";
    }
    // A reply that ReplyValue cannot take apart is what marks something other than a game server,
    // and only its first 80 characters are quoted.
    try {
        return "The game server at " + where + " answered: " + StripColourCodes(ReplyValue(reply)) +
               ".";
    } catch (...) {
        return "Something at " + where + " answered, but not as a game server does: \"" +
               reply.substr(0, 80) + "\".";
    }
}

}  // namespace quorvane
