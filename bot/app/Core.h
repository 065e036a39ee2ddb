#pragma once
// Start and stop of the bot core: settings read, converted and checked, the server's variables
// read, the log followed; every step reported in the status log, and one error handler for the
// whole start that names the stage that failed.

#include <string>

#include "bot/core/StatusText.h"

namespace quorvane {

class ActionRecorder;
class AdminCommands;
class BadWordFilter;
class BotError;
class CodePage;
class Broadcasts;
class ChatCommands;
class CustomCommands;
class Frontend;
class LogTailer;
class MasterTimer;
class PlayerTracker;
class QuietLogWatch;
class RconGateway;
class RestartSchedule;
class ServerInfo;
class SettingsStore;
struct CoreSwitches;
struct LoadedSettings;
struct ServerInfoCache;

// The modules a core start drives.
struct CoreParts {
    Frontend& frontend;
    SettingsStore& settings;
    LoadedSettings& loaded;
    CoreSwitches& switches;
    MasterTimer& masterTimer;
    LogTailer& tailer;
    RconGateway& gateway;
    ServerInfo& serverInfo;
    const ServerInfoCache& serverInfoCache;
    ChatCommands& chat;
    Broadcasts& broadcasts;
    BadWordFilter& badWords;
    CustomCommands& customCommands;
    CodePage& codePage;
    ActionRecorder& actions;
    QuietLogWatch& quietLog;
    RestartSchedule& restarts;
    PlayerTracker& tracker;
    AdminCommands& admin;
};

class Core {
  public:
    // programFolder is the folder that holds the program and its settings files.
    Core(std::string programFolder, CoreParts parts);

    void StartCore();
    void StopCore();

    // Checks the loaded settings; all checks run, none stops the others. Errors go to the caller.
    void ValidateSettings();

    // Master timer interval 0, every loaded value cleared.
    void ResetSettings();

    // The settings file of this start: the program folder and settings.txt.
    std::string SettingsPath() const;

  private:
    void display(const StatusText& msg);
    // One line in an admin's words before the load error: what is missing, or where the error
    // arose.
    void ExplainLoadError(const BotError& error, const std::string& stage);
    // The broadcast, bad-word and command lists and the command editor's list, each under its own
    // stage label.
    void LoadLists(std::string& stage);
    // After a start that failed before the pages were filled: the pages show the settings table
    // of that start (a value that does not convert as its default), not what a stop or the window
    // left there, so that an Apply writes back only what the admin sees.
    void ShowSettingsTable();
    // A start or stop made by the restart schedule, not by the admin, leaves pages the admin has
    // changed and not applied as they are: filling or resetting them would lose the changes.
    bool KeepEditedPages() const;
    // Ends a start that found FatalError set.
    void CannotContinue();
    // Ends a start whose queries the server answered none of.
    void NoAnswerFromServer();

    std::string programFolder_;
    CoreParts p_;
};

}  // namespace quorvane
