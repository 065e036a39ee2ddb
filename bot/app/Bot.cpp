#include "bot/app/Bot.h"

#include "bot/core/Frontend.h"
#include "bot/core/TextFiles.h"

namespace quorvane {
namespace {

// Works for the modules that report plain texts and for those that report StatusText.
auto DisplayOf(Frontend& frontend) {
    return [&frontend](const StatusText& msg) { frontend.display(msg); };
}

}  // namespace

Bot::Bot(std::string programFolder, Frontend& frontend)
    : programFolder_(std::move(programFolder)),
      gateway(frontend, switches, loaded),
      chat(gateway, loaded, DisplayOf(frontend)),
      serverInfo(serverInfoCache, gateway, DisplayOf(frontend)),
      serverStatus(gateway, loaded),
      records(DisplayOf(frontend)),
      tracker(records, serverStatus, codePage, serverInfoCache),
      tailer(DisplayOf(frontend), switches, loaded),
      parser(DisplayOf(frontend), switches.FatalError, serverInfoCache.PrivateSlots),
      masterTimer(DisplayOf(frontend), switches, loaded, tailer, parser),
      customCommands(chat, loaded, serverInfoCache, codePage, FixTrailingSlash(programFolder_)),
      badWords(
          chat, loaded, serverInfoCache, codePage, DisplayOf(frontend),
          [this](const std::string& text, const PlayerRef& player) {
              // Admin commands come before the custom commands.
              if (!admin.Handle(player, text)) {
                  customCommands.HandleCommand(text, player);
              }
          },
          [this](const PlayerRef& player) { return parser.IsPrivateSlot(player); },
          FixTrailingSlash(programFolder_) + "bans.txt"),
      admin(chat, loaded, serverStatus, tracker, badWords.Book(), codePage, serverInfoCache,
            DisplayOf(frontend)),
      arrivals(chat, loaded, badWords),
      broadcasts(chat, loaded, serverInfoCache, DisplayOf(frontend)),
      actions(FixTrailingSlash(programFolder_) + "actions.log", DisplayOf(frontend), codePage,
              serverInfoCache),
      quietLog(gateway, loaded, DisplayOf(frontend)),
      restarts(DisplayOf(frontend),
               [this] {
                   if (switches.CoreActive) {
                       core.StopCore();
                   }
                   core.StartCore();
               }),
      core(programFolder_,
           CoreParts{frontend, settings, loaded, switches, masterTimer, tailer, gateway, serverInfo,
                     serverInfoCache, chat, broadcasts, badWords, customCommands, codePage, actions,
                     quietLog, restarts, tracker, admin}) {
    // Map starts and ends in the log move the current map in the rotation.
    parser.Handlers().RefreshMapName = [this] { serverInfo.RefreshMapName(); };
    parser.Handlers().RefreshRotation = [this] { serverInfo.RefreshRotation(); };
    parser.Handlers().OnChat = [this](const PlayerRef& player, const std::string& text) {
        tracker.OnChat(player);
        badWords.OnChat(player, text);
    };
    // The records know the player (and a ban by address finds them) before the arrival is
    // handled.
    parser.Handlers().OnPlayerJoin = [this](const PlayerRef& player) {
        tracker.OnJoin(player);
        arrivals.OnPlayerJoin(player);
    };
    parser.Handlers().OnPlayerQuit = [this](std::int16_t slot) { tracker.OnQuit(slot); };
    parser.Handlers().OnKill = [this](const LogKill& kill) { tracker.OnKill(kill); };
    badWords.Book().UseRecords(&records,
                               [this](const PlayerRef& player) { return tracker.KeyOf(player); });
    admin.JoinNameOf = [this](std::int16_t slot) { return parser.Roster().JoinName(slot); };
    admin.RecordAction = [this](const AdminAction& action) { actions.RecordAdmin(action); };
    masterTimer.PostNextBroadcast = [this] { broadcasts.PostNextBroadcast(); };
    // A private line or a kick goes out only while the log, read up to the moment of sending,
    // shows its player still in the slot.
    chat.SetSlotCheck([this](const PlayerRef& player) {
        masterTimer.ReadAhead();
        return parser.Roster().StillHolds(player);
    });
    masterTimer.AfterLogPoll = [this](bool grew) {
        quietLog.AfterPoll(grew);
        // What the tick gathered for the records, in one transaction.
        tracker.AfterTick();
    };
    const auto record = [this](const PlayerAction& action) { actions.Record(action); };
    badWords.OnDecision = [this](const ModerationDecision& decision) {
        for (const PlayerAction& action : ActionsOf(decision, loaded.game_pb)) {
            actions.Record(action);
        }
        tracker.RecordDecision(decision);
    };
    arrivals.RecordAction = record;
    customCommands.RecordAction = record;
    chat.OnDropped = [this](const PlayerRef& player, const std::string& command) {
        actions.RecordDroppedCommand(player, command);
    };
    // A bot without a window has nobody to press Apply: it comes back by itself.
    masterTimer.OnFatalStop = [this] {
        actions.RecordCore(ActionKind::CoreStopped, "Fatal error detected, shutting down.", true);
        restarts.Failed();
    };
}

}  // namespace quorvane
