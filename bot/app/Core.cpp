/*
 * Starts and stops the bot core. A start reads settings.txt, converts and checks the values, fills
 * the settings pages, loads the lists, then queries the server and turns on log polling. Between
 * these steps it checks FatalError and updates a stage label, and a single catch reports any
 * exception with that label. The core and the restart schedule share CoreSwitches: CoreActive is
 * set only when a start completes, and the schedule hears of each start through StartBegins, then
 * StartSucceeded or Failed. A stop cancels the schedule, disables polling and clears the loaded
 * values.
 */
#include "bot/app/Core.h"

#include "Version.h"
#include "bot/app/QuietLogWatch.h"
#include "bot/app/ServerLogCheck.h"
#include "bot/core/BotError.h"
#include "bot/core/CodePage.h"
#include "bot/core/Conversions.h"
#include "bot/core/CoreSwitches.h"
#include "bot/core/Frontend.h"
#include "bot/core/LoadedSettings.h"
#include "bot/core/RestartSchedule.h"
#include "bot/core/ServerInfoCache.h"
#include "bot/core/SettingKeys.h"
#include "bot/core/SettingsDocument.h"
#include "bot/core/SettingsStore.h"
#include "bot/core/TextFiles.h"
#include "bot/features/ActionRecorder.h"
#include "bot/features/AdminCommands.h"
#include "bot/features/BadWordFilter.h"
#include "bot/features/Broadcasts.h"
#include "bot/features/CustomCommands.h"
#include "bot/features/PlayerTracker.h"
#include "bot/log/LogTailer.h"
#include "bot/log/MasterTimer.h"
#include "bot/log/RemoteLog.h"
#include "bot/log/RemoteLogAddress.h"
#include "bot/rcon/ChatCommands.h"
#include "bot/rcon/RconGateway.h"
#include "bot/rcon/ServerInfo.h"

namespace quorvane {

// p_ holds only references, so every module must outlive the Core; Bot declares core as its last
// member, so it is destroyed first.
Core::Core(std::string programFolder, CoreParts parts)
    : programFolder_(std::move(programFolder)), p_(parts) {}

void Core::display(const StatusText& msg) {
    p_.frontend.display(msg);
}

std::string Core::SettingsPath() const {
    return FixTrailingSlash(programFolder_) + "settings.txt";
}

void Core::StartCore() {
    // Stays empty while settings.txt is read, and ExplainLoadError takes an empty stage to mean
    // the failure came from that read.
    std::string stage;
    bool settingsRead = false;
    bool pagesFilled = false;
    try {
        if (p_.switches.CoreActive) {
            display("> Quorvane is already active");
            p_.frontend.SetApplyEnabled(true);
            return;
        }
        // Called before anything can throw, so that every path out of the start also reaches
        // StartSucceeded or Failed.
        p_.restarts.StartBegins();
        // Cleared so that a previous failed start does not end this one at its first check.
        p_.switches.FatalError = false;
        display("Starting Quorvane core...");
        // Every way out of the start enables Apply again: the already-active return,
        // CannotContinue, success, and the catch.
        p_.frontend.SetApplyEnabled(false);

        p_.settings.SetPath(SettingsPath());
        p_.tailer.SetProgramFolder(FixTrailingSlash(programFolder_));
        p_.frontend.LoadTimersWindow();
        display("Loaded timer module");
        display("Loading settings from " + StatusText::FromSystem(p_.settings.path()));
        // It holds the rcon password.
        if (p_.settings.MakeFileOwnerOnly()) {
            display("> Warning - " + StatusText::FromSystem(p_.settings.path()) +
                    " could be read by other users, it was made private to its owner "
                    "automatically.");
        }
        p_.settings.ReadSettingsFile();
        // Set only after a successful read; the catch uses it to decide whether the pages can show
        // this start's table.
        settingsRead = true;
        for (const SettingsProblem& warning : SettingsFileWarnings(p_.settings.file())) {
            display("> Warning - " + warning.Text());
        }
        display("Validating settings...");

        stage = "0-1";
        LoadSettings(
            p_.settings, FixTrailingSlash(programFolder_),
            [this](int interval) { p_.masterTimer.SetInterval(interval); }, p_.loaded);
        p_.codePage = CodePage::Named(p_.loaded.cod_codepage);
        p_.actions.Configure(p_.loaded);
        stage = "0-2";
        // Counts the server answers before the first query; if the count has not moved by stage
        // 2-3, no query got an answer and the start ends there.
        const std::uint64_t answersBefore = p_.gateway.Answers();
        ValidateSettings();
        if (!p_.switches.FatalError) {
            // Skipped when validation has already failed, since the start will end at stage 1
            // anyway.
            CheckServerLog(p_.gateway, p_.loaded, [this](const StatusText& msg) { display(msg); });
        }
        stage = "0-3";
        if (KeepEditedPages()) {
            display(
                "> The settings pages hold changes that are not applied: they were left as "
                "they are (Apply saves them)");
        } else {
            p_.frontend.FillSettingsPages();
            p_.frontend.SetFeatureSwitches();
        }
        // Also set when edited pages were kept, so the catch never overwrites them with
        // ShowSettingsTable.
        pagesFilled = true;

        // The start checks FatalError between its stages and ends there once it is set.
        const auto stoppedByFatalError = [this] {
            if (p_.switches.FatalError) {
                CannotContinue();
            }
            return p_.switches.FatalError;
        };
        stage = "1";
        if (stoppedByFatalError()) {
            return;
        }
        LoadLists(stage);
        stage = "2";
        if (stoppedByFatalError()) {
            return;
        }
        stage = "2-1";
        if (stoppedByFatalError()) {
            return;
        }
        // Its result goes to RefreshServerInfo below.
        const std::string gameType = p_.gateway.RconQuery("g_gametype");

        stage = "2-2";
        display("Loading server cvars...");
        p_.serverInfo.RefreshServerInfo(gameType);
        // Reading starts at the end of the log as it is now.
        p_.tailer.StartAtEnd();
        // Polling starts only after the tailer has been placed at the log's end, and the quiet-log
        // timer starts together with it.
        p_.masterTimer.SetEnabled(true);
        p_.quietLog.Start();

        stage = "2-3";
        p_.serverInfo.RefreshMapName();
        // If the server stays silent, NoAnswerFromServer disables the timer again, because it was
        // enabled just above.
        if (p_.gateway.Answers() == answersBefore) {
            NoAnswerFromServer();
            return;
        }
        display("Initialisation complete - starting log file reading...");

        stage = "2-4";
        if (p_.loaded.chat_startup_msg) {
            p_.chat.SayAll(std::string("Quorv^9ane^7 v") + kVersionText + " loaded.");
        }
        display(std::string("Quorvane core v") + kVersionText + " loaded on " +
                p_.serverInfoCache.ServerHostName);
        p_.actions.RecordCore(
            ActionKind::CoreStarted,
            std::string("v") + kVersionText + " on " + p_.serverInfoCache.ServerHostName, false);

        // Set only here, so after a failed start StopCore reports that the core is already stopped
        // and clears nothing.
        p_.switches.CoreActive = true;
        p_.frontend.SetApplyEnabled(true);
        p_.restarts.StartSucceeded();
    } catch (...) {
        const BotError error = CurrentError();
        ExplainLoadError(error, stage);
        const std::string message =
            "An error occurred while loading: " + NumberAndDescription(error) + " (" + stage + ")";
        display("> " + message);
        p_.actions.RecordCore(ActionKind::CoreStartFailed, message, true);
        p_.switches.FatalError = true;
        // Example: a value that does not convert at stage 0-1 leaves settingsRead true and
        // pagesFilled false, so the pages show the table with that value replaced by its default.
        if (!pagesFilled && (settingsRead || !p_.settings.entries().empty()) &&
            !KeepEditedPages()) {
            ShowSettingsTable();
        }
        p_.frontend.SetApplyEnabled(true);
        p_.restarts.Failed();
    }
}

bool Core::KeepEditedPages() const {
    return p_.restarts.Restarting() && p_.frontend.PagesEdited();
}

// SetFeatureSwitches is outside the try, so the switches are set even when the reload throws.
void Core::ShowSettingsTable() {
    try {
        LoadSettings(
            p_.settings, FixTrailingSlash(programFolder_),
            [this](int interval) { p_.masterTimer.SetInterval(interval); }, p_.loaded,
            /*badValueGivesDefault=*/true);
        p_.frontend.FillSettingsPages();
    } catch (...) {
        // A list file that cannot be read leaves its box empty; the rest is filled.
    }
    p_.frontend.SetFeatureSwitches();
}

void Core::LoadLists(std::string& stage) {
    if (p_.loaded.chat_ads_enabled) {
        stage = "1-b";
        display("Loading broadcasts...");
        p_.broadcasts.LoadBroadcasts();
        if (p_.loaded.chat_ads_enabled) {
            // Every line is an entry, the empty one after a closing line break too.
            if (p_.broadcasts.BroadcastList().size() < 6) {
                display(
                    "You have less than five broadcasts, so random ordering has been switched off");
                p_.loaded.chat_ads_randomorder = false;
                p_.frontend.UntickRandomOrder();
            }
            // Both the loaded value and the page are changed, so the page shows the interval that
            // actually runs.
            if (p_.loaded.chat_ads_interval < 15) {
                display(
                    "You have configured less than 15 seconds between broadcasts, resetting to "
                    "15.");
                p_.loaded.chat_ads_interval = 15;
                p_.frontend.ShowBroadcastDelay(15);
            }
        }
    }
    stage = "1-r";
    // Before the bad words, whose load moves bans.txt into the records the first time.
    p_.tracker.Start(p_.loaded);
    p_.admin.Load();
    stage = "1-w";
    display("Loading bad words from " +
            StatusText::FromSystem(p_.loaded.chat_swearbot_badwordfile));
    p_.badWords.LoadBadWords();
    stage = "1-c";
    display("Loading custom commands from " +
            StatusText::FromSystem(p_.loaded.chat_customcommandsfile));
    // Without the file the table keeps no commands; the validation has warned already.
    if (FileExists(p_.loaded.chat_customcommandsfile)) {
        p_.customCommands.LoadCustomCommands();
    }
    // Runs even when the file is missing, so the delay is reset at every start.
    p_.customCommands.ResetCommandDelay();
    stage = "1-d";
    p_.frontend.FillCustCommandList();
}

// File-not-found counts as a missing settings.txt only with an empty stage and a path that really
// does not exist. The same error at a later stage falls through to the hint.
void Core::ExplainLoadError(const BotError& error, const std::string& stage) {
    if (stage.empty() && error.number() == kErrFileNotFound && !FileExists(p_.settings.path())) {
        display("> No settings file found: create " + StatusText::FromSystem(p_.settings.path()) +
                " with one \"key\",\"value\" pair per line");
    } else if (error.number() == kErrDeviceIO) {
        display("> " + StatusText::FromSystem(error.description()));
    } else if (!error.hint().empty()) {
        display("> The error arose at " + error.hint());
    }
}

// Does not set FatalError itself; callers have set it already.
void Core::CannotContinue() {
    display("> Quorvane cannot continue because a previous error occurred");
    p_.actions.RecordCore(ActionKind::CoreStartFailed,
                          "cannot continue because a previous error occurred", true);
    p_.frontend.SetApplyEnabled(true);
    p_.restarts.Failed();
}

// Sets FatalError before CannotContinue, so the failed start stays marked like any other.
void Core::NoAnswerFromServer() {
    display("> The game server at " + p_.loaded.cod_serverip + " port " +
            std::to_string(p_.loaded.cod_serverport) +
            " did not answer: check cod_serverip and cod_serverport in settings.txt, and that "
            "the game server runs");
    p_.masterTimer.SetEnabled(false);
    p_.switches.FatalError = true;
    CannotContinue();
}

// Checks only set FatalError or switch a feature off; StartCore acts on FatalError afterwards.
void Core::ValidateSettings() {
    if (p_.loaded.cod_logfile.empty()) {
        display("> Config error - you haven't specified a log file path!");
        p_.switches.FatalError = true;
    }
    // A remote log's host is asked; one that cannot be reached now is no configuration error.
    if (p_.tailer.CheckLog() == LogPresence::Missing) {
        display("> Config error - cannot find the logfile: " +
                StatusText::FromSystem(ShownLogPath(p_.loaded.cod_logfile)));
        p_.switches.FatalError = true;
    }
    // A server takes the password's first word, and settings.txt cannot hold a quote: such a
    // password is never sent.
    const bool unusablePassword =
        p_.loaded.cod_rconpassword.find_first_of(" \t\"") != std::string::npos;
    if (unusablePassword) {
        display(
            "> Config error - cod_rconpassword holds a blank or a double quote, which game servers "
            "do not accept");
        p_.switches.FatalError = true;
    }
    if (!FileExists(p_.loaded.chat_customcommandsfile)) {
        display("> Warning - cannot find the custom commands file: " +
                StatusText::FromSystem(p_.loaded.chat_customcommandsfile) +
                ", custom commands have been disabled automatically");
        p_.loaded.chat_customcommands_enabled = false;
    }
    if (!FileExists(p_.loaded.chat_ads_adsfile)) {
        display("> Warning - cannot find the broadcasts file: " +
                StatusText::FromSystem(p_.loaded.chat_ads_adsfile) +
                ", broadcasts have been disabled automatically");
        p_.loaded.chat_ads_enabled = false;
    }
    // Unlike the other two lists, the bad words file is only reported when the feature is on.
    if (!FileExists(p_.loaded.chat_swearbot_badwordfile) && p_.loaded.chat_swearbot_enabled) {
        display("> Warning - cannot find the bad words file: " +
                StatusText::FromSystem(p_.loaded.chat_swearbot_badwordfile) +
                ", badwords have been disabled automatically");
        p_.loaded.chat_swearbot_enabled = false;
    }
    // The shortest poll interval the start accepts, in milliseconds.
    constexpr int kShortestLogInterval = 2000;
    // Reads the stored text, not the loaded value. Example: "500" gives 500 < 2000, so "2000" is
    // written back to the store and to the timer.
    if (ToWholeNumber16(p_.settings.Get(key::log_interval)) < kShortestLogInterval) {
        display(
            "> Warning - Logfile interval period was set to less than 2 seconds, it was changed "
            "automatically to 2 seconds.");
        p_.settings.Set(key::log_interval, std::to_string(kShortestLogInterval));
        p_.masterTimer.SetInterval(kShortestLogInterval);
    }
    // A negative kick length is replaced by the key's default in both the store and the loaded
    // values.
    if (ToWholeNumber16(p_.settings.Get(key::game_pb_kicklength)) < 0) {
        display("> Warning - The PB kick length was negative, resetting to 2");
        p_.settings.Set(key::game_pb_kicklength, key::game_pb_kicklength.defaultValue);
        p_.loaded.game_pb_kicklength = ToWholeNumber16(key::game_pb_kicklength.defaultValue);
    }
    // Asked at every start, whatever game_pb says.
    if (!unusablePassword && p_.gateway.RconQuery("sv_punkbuster") != "1" && p_.loaded.game_pb) {
        display(
            "> Warning - PB kicks are enabled, but the server is not running PB. PB kicks "
            "disabled.");
        p_.loaded.game_pb = false;
    }
}

void Core::StopCore() {
    // Cancelled before the active check, so a pending restart is dropped even when the core is
    // already stopped.
    p_.restarts.Cancel();
    if (!p_.switches.CoreActive) {
        display("> Quorvane is already stopped");
        return;
    }
    p_.frontend.SetApplyEnabled(false);
    // Polling stops before the tracker stops and the loaded values are cleared, so no poll runs on
    // half-cleared state.
    p_.masterTimer.SetEnabled(false);
    if (!KeepEditedPages()) {
        p_.frontend.ResetSettingsPages();
    }
    // Recorded while the tracker and settings are still in place.
    p_.actions.RecordCore(ActionKind::CoreStopped, "stopped", false);
    p_.tracker.Stop();
    ResetSettings();
    display("Quorvane core shutting down...");
    p_.switches.CoreActive = false;
    p_.frontend.SetApplyEnabled(true);
}

// Replacing loaded with a default-constructed value clears every field in one assignment.
void Core::ResetSettings() {
    p_.masterTimer.SetInterval(0);
    p_.loaded = LoadedSettings{};
}

}  // namespace quorvane
