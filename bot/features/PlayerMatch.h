#pragma once
// Which players on the server a NAME in an admin command names: a slot number names the player in
// that slot; any other text every player whose name holds it, colour codes and letter case
// ignored, except that a name equal to it names that player alone. More than one match is for the
// admin to narrow down: the commands act on nobody then.

#include <string>
#include <vector>

#include "bot/rcon/ServerStatus.h"

namespace quorvane {

class CodePage;

std::vector<StatusPlayer> MatchPlayers(const std::vector<StatusPlayer>& players,
                                       const std::string& name, const CodePage& codePage);

}  // namespace quorvane
