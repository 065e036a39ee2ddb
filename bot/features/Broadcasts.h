#pragma once
// The admin's broadcast messages from adverts.txt, posted to everybody one at a time, in file order
// or in random order, with message variables filled in. The master timer says when.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bot/core/StatusText.h"

namespace quorvane {

class ChatCommands;
struct LoadedSettings;
struct ServerInfoCache;

class Broadcasts {
  public:
    Broadcasts(ChatCommands& chat, LoadedSettings& loaded, const ServerInfoCache& serverInfo,
               std::function<void(const StatusText&)> display);

    // Posts the next broadcast, or nothing when broadcasts are off or the chosen entry is blank.
    // A failure is reported and switches broadcasts off until the next core start.
    void PostNextBroadcast();

    // Replaces the list from the broadcast file; a file of fewer than two lines, or one that
    // cannot be read, switches broadcasts off for this run (only the latter is reported).
    void LoadBroadcasts();

    const std::vector<std::string>& BroadcastList() const { return list_; }
    std::int32_t LastBroadcastIndex() const { return lastIndex_; }

  private:
    std::int32_t PickRandom(const char*& stage) const;

    ChatCommands& chat_;
    LoadedSettings& loaded_;
    const ServerInfoCache& serverInfo_;
    std::function<void(const StatusText&)> display_;
    std::vector<std::string> list_;
    // Kept across core restarts; file order therefore begins at position 1.
    std::int32_t lastIndex_ = 0;
};

}  // namespace quorvane
