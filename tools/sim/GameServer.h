#pragma once
// A simulated Call of Duty game server on 127.0.0.1: it answers rcon as the game does, keeps a few
// scripted players who join, chat, ask for the next map, swear, hurt and kill each other and leave,
// writes games_mp.log in the game's format, follows its map rotation, and acts on the bot's
// commands (say and tell go to a transcript, kicks remove the player, map commands change the map).
// Faults can be scheduled on its clock.
//
// The clock is the simulator's own: it moves only when AdvanceTo/AdvanceBy is called, or with the
// real time once RunInRealTime is on. A test drives it step by step on its own event loop:
//
//   SimOptions options;
//   options.logPath = folder + "/games_mp.log";
//   options.eventsPerMinute = 30;
//   GameServer server(options);
//   ... bot's settings: 127.0.0.1, server.port(), options.password ...
//   server.AdvanceBy(2s);          // the players act; the log grows
//   bot.masterTimer.Tick();        // the bot reads and answers; the server acts on the answers
//   server.transcript().entries()  // what the bot did
//
// Everything runs in the owner's thread; requests are answered by whatever event loop runs there.

#include <QElapsedTimer>
#include <QObject>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tools/sim/BadWords.h"
#include "tools/sim/Faults.h"
#include "tools/sim/Game.h"
#include "tools/sim/GameLog.h"
#include "tools/sim/LogEvent.h"
#include "tools/sim/MapRotation.h"
#include "tools/sim/Player.h"
#include "tools/sim/PlayerScript.h"
#include "tools/sim/RconServer.h"
#include "tools/sim/Transcript.h"

class QTimer;

namespace quorvane::sim {

struct SimOptions {
    Game game = Game::Cod2;
    std::string password = "secret";  // empty: the server has no rcon password
    quint16 port = 0;                 // 0: a free port
    std::string logPath;              // required
    double eventsPerMinute = 12.0;    // scripted steps per minute of the simulator's clock; 0: none
    std::uint32_t seed = 1;
    BadWords badWords;  // what swearers say; the built-in list unless given
    std::string hostname = "Quorvane Sim Server";
    std::string rotation;  // sv_maprotation; empty: the game's own
    int privateClients = 2;
    bool punkBuster = true;
    int maxClients = 20;
    int maxPlayers = 8;  // scripted players at most
    std::chrono::milliseconds mapLength = std::chrono::minutes(5);
    // A map start writes a join line for every player still there, as players connect anew.
    bool rejoinAtMapStart = true;
    // Fast slot turnover: players leave often, and a newcomer takes each leaver's slot within a
    // second or two; some swear just before they leave, some newcomers soon after they come.
    bool slotTurnover = false;
    // g_log and g_logsync as the server starts with them: the name of the log it writes (empty:
    // the file name of logPath), and the game's own default for the buffer, lines buffered. An
    // empty g_log (set at any time) stops the log.
    std::string logName;
    bool logSync = false;
    // Keep the log's lines and the transcript in memory (tests); off for long runs.
    bool keepHistory = true;
    // A server whose players have no guid: the log and the status show "0" for every player.
    bool zeroGuids = false;
    // An admin among the scripted players, with this guid (empty: none): joins within seconds,
    // kicks a player by part of the name within the first minute, then every few minutes gives
    // another command by part of a name (a kick, a warning, now and then a part that names
    // several players, or !list). With an admin, players also report each other now and then.
    std::string adminGuid;
    std::string adminName = "^1Adm^7Ace";
};

class GameServer : public QObject {
    Q_OBJECT

  public:
    // Binds the port and writes the first map's start to the log (appending to a log that
    // exists). Throws std::runtime_error when the port or the log cannot be used.
    explicit GameServer(SimOptions options, QObject* parent = nullptr);
    ~GameServer() override;

    const SimOptions& options() const { return options_; }
    std::string host() const { return rcon_->host(); }
    std::int32_t port() const { return rcon_->port(); }
    // The UDP side, with every datagram received.
    RconServer& rcon() { return *rcon_; }
    const RconServer& rcon() const { return *rcon_; }

    // ---- Clock ----
    std::chrono::milliseconds Now() const { return std::chrono::milliseconds(now_); }
    // Everything due before `time` happens, in order; then the clock reads `time`. A step due at
    // exactly `time` happens at the next advance, so a fault scheduled at the moment a test polls
    // comes after that poll.
    void AdvanceTo(std::chrono::milliseconds time);
    void AdvanceBy(std::chrono::milliseconds step) { AdvanceTo(Now() + step); }
    // Lets the clock follow the real time, `timeScale` times as fast, from the current reading.
    void RunInRealTime(double timeScale = 1.0);
    void StopRealTime();

    // ---- Scripted players ----
    void SetEventsPerMinute(double eventsPerMinute);

    // ---- Playing by hand (tests), at the current time; nothing happens while the server is down
    // The player takes the lowest free slot; returns it, or -1 when the server is full or down.
    int Join(const std::string& name);
    // As Join, with this guid and address ("a.b.c.d:port"): a player who comes back (in another
    // slot, under another name) is known by them. Empty: made up as for anybody.
    int JoinAs(const std::string& name, const std::string& guid, const std::string& address);
    void Say(int slot, const std::string& text, bool team = false);
    void Leave(int slot);
    // The attacker (-1: the world) kills the victim.
    void Kill(int victim, int attacker) { Hit(victim, attacker, true); }
    // The map's time is up: the next map of the rotation starts.
    void EndMap();

    // ---- Faults ----
    void ScheduleFault(const Fault& fault);
    void TruncateLog();
    void RotateLog();
    // Players gone without a word in the log, a new log, no answers for `downtime`, then the
    // rotation's first map starts.
    void Restart(std::chrono::milliseconds downtime);
    // No log line is written now: a quiet fault is open, or g_log is empty.
    bool LogQuiet() const;

    // ---- State ----
    std::vector<Player> players() const;
    const Player* PlayerAt(int slot) const;
    const std::string& mapName() const { return map_; }
    const std::string& gameType() const { return gameType_; }
    const std::vector<RotationEntry>& rotation() const { return rotation_; }
    std::size_t rotationIndex() const { return rotationIndex_; }
    std::optional<std::string> Variable(const std::string& name) const;
    // As "set name value" from the console; a name the server does not know is added.
    void SetVariable(const std::string& name, const std::string& value);
    bool down() const { return now_ < downUntil_; }

    const GameLog& log() const { return log_; }
    const std::vector<LogEvent>& logEvents() const { return history_; }
    Transcript& transcript() { return transcript_; }
    const Transcript& transcript() const { return transcript_; }
    // Receives every log line as written (without its line feed).
    void SetLogEcho(std::function<void(const std::string&)> echo) { echo_ = std::move(echo); }

  Q_SIGNALS:
    // The log could not be written while the clock ran in real time or a request was handled
    // (a test's own calls get the exception instead). The real-time clock has stopped.
    void Failed(const QString& reason);

  private:
    struct ServerVariable {
        std::string name;
        std::string value;
        std::string defaultValue;
        bool readOnly = false;
    };
    // Agenda order among steps due at the same time.
    enum Order { kFaultStep = 0, kLevelStep = 1, kScriptStep = 2 };

    void At(std::int64_t time, Order order, std::function<void()> step);
    std::int64_t LevelTime() const { return now_ - levelStart_; }
    void Write(LineKind kind, const std::string& event, int slot = -1, std::string name = {},
               std::string text = {}, bool typed = false);

    void StartLevel(const std::string& map, const std::string& gameType);
    void StartRotationEntry(std::size_t index);
    void ExitLevel();      // ExitLevel, ShutdownGame, dashes
    void ShutdownLevel();  // ShutdownGame, dashes
    void NextInRotation();
    void ScheduleMapEnd();
    void ScheduleScript();
    void ScriptStep();

    ServerVariable* FindVariable(const std::string& name);
    const ServerVariable* FindVariable(const std::string& name) const;

    int FreeSlot() const;
    // The player takes `slot`; returns it, or -1 when the slot is taken or the server is down.
    int JoinSlot(int slot, const std::string& name, const std::string& guid = {},
                 const std::string& address = {});
    // The scripted admin's next command, and a scripted report.
    void AdminStep(bool firstKick);
    void ReportStep();
    int AdminSlot() const;
    // Part of a player's chat name that names them, as an admin types it.
    std::string PartOfName(const Player& player);
    // The player in `slot` makes way for a newcomer (slot turnover).
    void MakeWay(int slot);
    std::string TeamForNewPlayer() const;
    void Chat(int slot, const std::string& text, bool team, char mark);
    // A damage or kill line; `attacker` -1 is the world (a fall).
    void Hit(int victim, int attacker, bool killed);
    // Takes the player out with the quit line the game writes.
    void Remove(int slot);

    std::optional<Response> OnRequest(const ReceivedDatagram& request);
    void Fail(const std::exception& error);
    // Carries out (when `act`) one command that passed the password check, describes it in
    // `entry` and returns the reply text.
    std::string Execute(const std::string& command, TranscriptEntry& entry, bool act);
    std::string ExecuteKick(const std::string& args, bool punkBuster, TranscriptEntry& entry,
                            bool act);
    void ChangeMap(const std::string& map);

    SimOptions options_;
    RconServer* rcon_;
    GameLog log_;
    Transcript transcript_;
    RequestFaults requestFaults_;
    std::vector<Fault> quietLog_;
    PlayerScript script_;
    std::map<int, Player> players_;
    std::vector<ServerVariable> variables_;
    std::vector<RotationEntry> rotation_;
    std::size_t rotationIndex_ = 0;
    std::string map_;
    std::string gameType_;

    std::int64_t now_ = 0;
    std::int64_t levelStart_ = 0;
    std::int64_t downUntil_ = 0;
    int level_ = 0;             // counts map starts; a map end scheduled for another is void
    int scriptGeneration_ = 0;  // a script step scheduled before a change of pace is void
    std::multimap<std::pair<std::int64_t, int>, std::function<void()>> agenda_;
    std::vector<LogEvent> history_;
    // The scripted admin's and reporters' own choices, apart from the players' script, so a
    // game with an admin plays the same as one without.
    std::mt19937 adminRandom_;
    std::function<void(const std::string&)> echo_;

    QTimer* realTime_ = nullptr;
    QElapsedTimer realClock_;
    double timeScale_ = 1.0;
    std::int64_t realStartGameMs_ = 0;
};

}  // namespace quorvane::sim
