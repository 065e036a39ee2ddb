#pragma once
// What the bot does when a player joins: a player whose ban runs is kicked again; the others get a
// greeting, and their name checked against the bad-word list, whatever the chat filter's own
// switches say.

#include <functional>

#include "bot/core/PlayerRef.h"
#include "bot/features/ActionRecorder.h"

namespace quorvane {

class BadWordFilter;
class ChatCommands;
struct LoadedSettings;

class PlayerArrivals {
  public:
    PlayerArrivals(ChatCommands& chat, const LoadedSettings& loaded, BadWordFilter& badWords);

    // One join line of the log.
    void OnPlayerJoin(const PlayerRef& player);

    // Told of every greeting, warning and kick; the bot plugs its action recorder in here.
    std::function<void(const PlayerAction& action)> RecordAction;

  private:
    void Record(const PlayerAction& action) const;

    ChatCommands& chat_;
    const LoadedSettings& loaded_;
    BadWordFilter& badWords_;
};

}  // namespace quorvane
