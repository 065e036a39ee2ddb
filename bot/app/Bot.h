#pragma once
// One running bot: every module with its state, wired to one window. Main creates one; a test
// creates its own in a temporary folder, so no state is shared between them.

#include <string>

#include "bot/app/Core.h"
#include "bot/app/QuietLogWatch.h"
#include "bot/core/CodePage.h"
#include "bot/core/CoreSwitches.h"
#include "bot/core/LoadedSettings.h"
#include "bot/core/RestartSchedule.h"
#include "bot/core/ServerInfoCache.h"
#include "bot/core/SettingsStore.h"
#include "bot/features/ActionRecorder.h"
#include "bot/features/AdminCommands.h"
#include "bot/features/BadWordFilter.h"
#include "bot/features/Broadcasts.h"
#include "bot/features/CustomCommands.h"
#include "bot/features/PlayerArrivals.h"
#include "bot/features/PlayerTracker.h"
#include "bot/log/LogParser.h"
#include "bot/log/LogTailer.h"
#include "bot/log/MasterTimer.h"
#include "bot/rcon/ChatCommands.h"
#include "bot/rcon/RconGateway.h"
#include "bot/rcon/ServerInfo.h"
#include "bot/rcon/ServerStatus.h"
#include "bot/records/PlayerRecords.h"

namespace quorvane {

class Frontend;

class Bot {
  public:
    // programFolder holds settings.txt and, by default, the list files.
    Bot(std::string programFolder, Frontend& frontend);

    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    const std::string& programFolder() const { return programFolder_; }

  private:
    std::string programFolder_;

  public:
    CoreSwitches switches;
    SettingsStore settings;
    LoadedSettings loaded;
    // The code page of the server's texts, as the last core start loaded it.
    CodePage codePage;
    ServerInfoCache serverInfoCache;
    RconGateway gateway;
    ChatCommands chat;
    ServerInfo serverInfo;
    ServerStatus serverStatus;
    PlayerRecords records;
    PlayerTracker tracker;
    LogTailer tailer;
    LogParser parser;
    MasterTimer masterTimer;
    CustomCommands customCommands;
    BadWordFilter badWords;
    AdminCommands admin;
    PlayerArrivals arrivals;
    Broadcasts broadcasts;
    ActionRecorder actions;
    QuietLogWatch quietLog;
    RestartSchedule restarts;
    Core core;
};

}  // namespace quorvane
