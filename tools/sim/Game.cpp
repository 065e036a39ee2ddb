/*
 * Maps each game to the text the simulator writes for it: its short name, the gamename title of
 * InitGame, a default rotation, and the wording of rcon refusals. Only Cod2 has quick messages and
 * its own refusal texts; the other two games share the older wording.
 */
#include "tools/sim/Game.h"

namespace quorvane::sim {

std::optional<Game> GameFromName(std::string_view name) {
    if (name == "cod1") {
        return Game::Cod1;
    }
    if (name == "uo") {
        return Game::UnitedOffensive;
    }
    if (name == "cod2") {
        return Game::Cod2;
    }
    return std::nullopt;
}

std::string_view ShortName(Game game) {
    switch (game) {
        case Game::Cod1:
            return "cod1";
        case Game::UnitedOffensive:
            return "uo";
        case Game::Cod2:
            return "cod2";
    }
    // Reached only for a value outside the enum; it falls back to Cod2's name.
    return "cod2";
}

std::string_view Title(Game game) {
    switch (game) {
        case Game::Cod1:
            return "Call of Duty";
        case Game::UnitedOffensive:
            return "CoD:United Offensive";
        case Game::Cod2:
            return "Call of Duty 2";
    }
    return "Call of Duty 2";
}

std::string_view DefaultRotation(Game game) {
    switch (game) {
        case Game::Cod1:
            // Each rotation names two game types, each followed by two maps, in the form the
            // GameServer constructor passes to ParseMapRotation.
            return "gametype tdm map mp_carentan map mp_harbor gametype sd map mp_dawnville map "
                   "mp_brecourt";
        case Game::UnitedOffensive:
            return "gametype ctf map mp_cassino map mp_arnhem gametype tdm map mp_foy map "
                   "mp_sicily";
        case Game::Cod2:
            return "gametype tdm map mp_toujane map mp_burgundy gametype ctf map mp_carentan map "
                   "mp_dawnville";
    }
    // Reached only for a value outside the enum; an empty rotation here would make the GameServer
    // constructor throw.
    return {};
}

bool HasQuickMessages(Game game) {
    return game == Game::Cod2;
}

std::string_view BadPasswordReply(Game game) {
    return game == Game::Cod2 ? "Invalid password.\n" : "Bad rconpassword.\n";
}

std::string_view NoPasswordReply(Game game) {
    return game == Game::Cod2 ? "The server must set 'rcon_password' for clients to use 'rcon'.\n"
                              : "No rconpassword set on the server.\n";
}

std::string UnknownCommandReply(std::string_view command) {
    // Example: "foo" gives Unknown command "foo" and CR LF, unlike the refusals, which end in LF
    // alone.
    return "Unknown command \"" + std::string(command) + "\"\r\n";
}

}  // namespace quorvane::sim
