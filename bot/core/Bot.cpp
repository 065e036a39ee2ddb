/*
 * Builds every part of the bot from the program folder and the frontend. Each part gets references
 * to the shared settings, switches, gateway, chat, server info cache and code page it works with,
 * and the core gets them all through CoreParts. The initializer list hands later members
 * references to earlier ones, and C++ builds members in declaration order, so each member must be
 * declared before any member built from it. Only once all members exist does the body connect the
 * parser's handlers and the master timer's broadcast callback to the modules that act on them.
 */
#include "bot/core/Bot.h"

#include "bot/core/Frontend.h"
#include "bot/core/TextFiles.h"

namespace quorvane {
namespace {

// Works for the modules that report plain texts and for those that report StatusText.
auto DisplayOf(Frontend& frontend) {
    // The lambda holds a reference to the frontend, so the frontend must outlive every module that
    // keeps a copy.
    return [&frontend](const StatusText& msg) { frontend.display(msg); };
}

}  // namespace

Bot::Bot(std::string programFolder, Frontend& frontend)
    : programFolder_(std::move(programFolder)),
      gateway(frontend, switches, loaded),
      chat(gateway, loaded),
      serverInfo(serverInfoCache, gateway, DisplayOf(frontend)),
      tailer(DisplayOf(frontend), switches, loaded),
      parser(DisplayOf(frontend), switches.FatalError, serverInfoCache.PrivateSlots),
      masterTimer(DisplayOf(frontend), switches, loaded, tailer, parser),
      customCommands(chat, loaded, serverInfoCache, codePage, FixTrailingSlash(programFolder_)),
      badWords(
          chat, loaded, serverInfoCache, codePage, DisplayOf(frontend),
          [this](const std::string& text, const PlayerRef& player) {
              // These lambdas run only when chat is handled, after construction, so customCommands
              // and parser are built by then.
              customCommands.HandleCommand(text, player);
          },
          [this](const PlayerRef& player) { return parser.IsPrivateSlot(player); },
          FixTrailingSlash(programFolder_) + "bans.txt"),
      arrivals(chat, loaded, badWords),
      broadcasts(chat, loaded, serverInfoCache, DisplayOf(frontend)),
      core(programFolder_,
           CoreParts{frontend, settings, loaded, switches, masterTimer, tailer, gateway, serverInfo,
                     serverInfoCache, chat, broadcasts, badWords, customCommands, codePage}) {
    // Map starts and ends in the log move the current map in the rotation.
    parser.Handlers().RefreshMapName = [this] { serverInfo.RefreshMapName(); };
    // The handlers are set after every member exists, so each log line parsed later reaches
    // badWords and arrivals.
    parser.Handlers().OnChat = [this](const PlayerRef& player, const std::string& text) {
        badWords.OnChat(player, text);
    };
    parser.Handlers().OnPlayerJoin = [this](const PlayerRef& player) {
        arrivals.OnPlayerJoin(player);
    };
    masterTimer.PostNextBroadcast = [this] { broadcasts.PostNextBroadcast(); };
}

}  // namespace quorvane
