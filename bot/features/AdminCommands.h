#pragma once
// Commands that admins give from the game's chat (!kick, !ban, !aliases, ...), and !report for
// every player. Recognised before the custom commands while admin_enabled is on; every answer goes
// privately to the caller. Who is an admin comes from admins.txt (AdminList), the level each
// command needs from the settings (admin_level_...). A NAME is a slot number or part of a name
// (PlayerMatch); a NAME that matches more than one player acts on nobody and lists them. An admin
// cannot act on an admin of the same or a higher level. Every action goes to the action recorder,
// which names the admin, and to the player records.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bot/core/PlayerRef.h"
#include "bot/core/StatusText.h"
#include "bot/features/ActionRecorder.h"
#include "bot/features/AdminList.h"
#include "bot/rcon/ServerStatus.h"

namespace quorvane {

class BanBook;
class ChatCommands;
class CodePage;
class PlayerTracker;
struct LoadedSettings;
struct ServerInfoCache;

class AdminCommands {
  public:
    AdminCommands(ChatCommands& chat, const LoadedSettings& loaded, ServerStatus& status,
                  PlayerTracker& tracker, BanBook& bans, const CodePage& codePage,
                  const ServerInfoCache& serverInfo,
                  std::function<void(const StatusText&)> display);

    // At every core start: admins.txt read again.
    void Load();

    // One chat line. True when it was an admin command (answered, refused or carried out), so it
    // goes no further; false for every other line.
    bool Handle(const PlayerRef& caller, const std::string& text);

    // The name the slot joined with as the log shows it, so a kick is addressed as the slot
    // checks expect; empty: the name the status shows.
    std::function<const std::string*(std::int16_t slot)> JoinNameOf;
    // Told of every action; the bot plugs its action recorder in here.
    std::function<void(const AdminAction&)> RecordAction;

    const AdminList& admins() const { return admins_; }

    struct Command;

  private:
    // Every command, with the level it needs and how it is written.
    static const std::vector<Command>& Table();

    // One command being handled: who asked, at what level, with which words.
    struct Call;

    void Help(Call& call);
    void List(Call& call);
    void Warn(Call& call);
    void Kick(Call& call);
    void TempBan(Call& call);
    void Ban(Call& call);
    void Unban(Call& call);
    void Find(Call& call);
    void Aliases(Call& call);
    void Seen(Call& call);
    void Say(Call& call);
    void Map(Call& call);
    void MapRestart(Call& call);
    void Stats(Call& call);
    void Top(Call& call);
    void Report(Call& call);

    // Tells the caller, in as many lines as it takes.
    void Reply(const Call& call, const std::string& text);
    void ReplyList(const Call& call, const std::string& head,
                   const std::vector<std::string>& items);
    // Names the players a NAME matched, and does nothing else.
    void ReplyMatches(const Call& call, const std::string& name,
                      const std::vector<StatusPlayer>& matches);
    // Who is on the server now; nothing (and the caller told) when the server did not answer.
    const std::vector<StatusPlayer>* Players(Call& call);
    // The one player the NAME names, or nothing after telling the caller why not.
    std::optional<StatusPlayer> OnePlayer(Call& call, const std::string& name);
    // A player on the server as the chat commands address them.
    PlayerRef RefOf(const StatusPlayer& player) const;
    int LevelOf(const StatusPlayer& player) const;
    // The target of warn, kick and bans, when the caller may act on them.
    std::optional<StatusPlayer> Target(Call& call, const std::string& name);
    void Record(const Call& call, const PlayerRef& target, const std::string& what,
                ActionKind kind = ActionKind::AdminCommand);
    // Bans the player (until: none for good) and kicks them.
    void BanAndKick(Call& call, const StatusPlayer& target,
                    std::optional<std::chrono::seconds> length, const std::string& reason);
    // The records' key of a player named by NAME: on the server now, or one the records know.
    std::optional<std::pair<std::string, std::string>> RecordOf(Call& call,
                                                                const std::string& name);

    ChatCommands& chat_;
    const LoadedSettings& loaded_;
    ServerStatus& status_;
    PlayerTracker& tracker_;
    BanBook& bans_;
    const CodePage& codePage_;
    const ServerInfoCache& serverInfo_;
    std::function<void(const StatusText&)> display_;
    AdminList admins_;
};

}  // namespace quorvane
