/*
 * Simulates a game server on a clock of its own. An agenda of timed steps, ordered by time and
 * then by Order, drives scripted players, admin chat, map ends and scheduled faults, and every
 * event becomes a log line through Write. AdvanceTo runs the steps that are due; it is called
 * directly or from a 50 ms Qt timer in RunInRealTime. Rcon requests reach OnRequest through the
 * responder set in the constructor, which decides loss and delay, executes the command against
 * players, variables and the rotation, and records a transcript entry. Queued steps capture a
 * level or script generation number and do nothing once it has moved on. Exceptions from steps or
 * requests stop real time and are reported through the Failed signal.
 */
#include "tools/sim/GameServer.h"

#include <QTimer>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "tools/sim/ReplyText.h"

namespace quorvane::sim {
namespace {

const std::string kDashes(60, '-');

// Hit picks from these lists by the clock and slot numbers, not by a random draw, so a line's
// weapon, means and location depend only on the time and the players involved.
const std::vector<std::string> kWeapons = {"kar98k_mp", "m1garand_mp", "thompson_mp",
                                           "mp40_mp",   "bar_mp",      "springfield_mp"};
const std::vector<std::string> kMeans = {"MOD_RIFLE_BULLET", "MOD_PISTOL_BULLET", "MOD_HEAD_SHOT",
                                         "MOD_GRENADE_SPLASH"};
const std::vector<std::string> kLocations = {"head", "torso_upper", "left_leg_lower",
                                             "right_arm_upper", "none"};

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// The first word (up to a space) and the rest after that space.
std::pair<std::string, std::string> FirstWord(const std::string& text) {
    // Splits at the first space only: "a  b" gives "a" and " b".
    const std::size_t space = text.find(' ');
    if (space == std::string::npos) {
        return {text, {}};
    }
    return {text.substr(0, space), text.substr(space + 1)};
}

// Accepts an optional leading minus and digits, at most six characters in all, so stoi cannot
// overflow; "-", "+3" and "3a" give nothing, and "-12" gives -12.
std::optional<int> WholeNumber(const std::string& text) {
    if (text.empty() || text.size() > 6) {
        return std::nullopt;
    }
    std::size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size()) {
        return std::nullopt;
    }
    for (std::size_t i = start; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            return std::nullopt;
        }
    }
    return std::stoi(text);
}

}  // namespace

// The request faults and the admin each draw from the seed XORed with a different constant, so
// their streams differ from the script's while all follow the one seed.
GameServer::GameServer(SimOptions options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      rcon_(new RconServer(this, options_.port)),
      log_(options_.logPath),
      requestFaults_(options_.seed ^ 0x5EEDu),
      script_(options_.seed, options_.game, options_.badWords, options_.maxPlayers,
              options_.slotTurnover),
      adminRandom_(options_.seed ^ 0xAD41u) {
    // An empty rotation is replaced by the game's own before the variables are built, so
    // sv_maprotation shows it.
    if (options_.rotation.empty()) {
        options_.rotation = std::string(DefaultRotation(options_.game));
    }
    transcript_.SetKeeping(options_.keepHistory);
    rcon_->SetRecording(options_.keepHistory);
    const std::string pb = options_.punkBuster ? "1" : "0";
    // Each entry holds name, value, default value and a read-only flag; mapname and gamename are
    // read only, and g_log defaults to the log path's file name unless a name is given.
    variables_ = {
        {"sv_hostname", options_.hostname, "CoDHost", false},
        {"g_gametype", "dm", "dm", false},
        {"mapname", "", "", true},
        {"sv_maprotation", options_.rotation, "", false},
        {"sv_privateClients", std::to_string(options_.privateClients), "0", false},
        {"sv_punkbuster", pb, "0", false},
        {"sv_maxclients", std::to_string(options_.maxClients), "20", false},
        {"gamename", std::string(Title(options_.game)), std::string(Title(options_.game)), true},
        {"g_log",
         options_.logName.empty() ? std::filesystem::path(options_.logPath).filename().string()
                                  : options_.logName,
         "games_mp.log", false},
        {"g_logsync", options_.logSync ? "1" : "0", "0", false},
    };
    // dm is the game type used until the rotation names one; an empty result throws, because every
    // later step indexes rotation_.
    rotation_ = ParseMapRotation(options_.rotation, "dm");
    if (rotation_.empty()) {
        throw std::runtime_error("the map rotation names no map: " + options_.rotation);
    }
    // An exception while handling a request stops real time, emits Failed and answers with the
    // same empty Response as a lost request.
    rcon_->SetResponder([this](const ReceivedDatagram& request) -> std::optional<Response> {
        try {
            return OnRequest(request);
        } catch (const std::exception& error) {
            Fail(error);
            return Response{};
        }
    });
    // The first level starts at once, so the log begins with a separator and InitGame before any
    // scripted step.
    StartRotationEntry(0);
    ScheduleScript();
    // With an admin GUID, the admin joins after 5 seconds, starts kicking after 30, and players
    // start reporting after 60; the last two steps queue themselves again.
    if (!options_.adminGuid.empty()) {
        At(now_ + 5000, kScriptStep,
           [this] { JoinSlot(FreeSlot(), options_.adminName, options_.adminGuid); });
        At(now_ + 30000, kScriptStep, [this] { AdminStep(true); });
        At(now_ + 60000, kScriptStep, [this] { ReportStep(); });
    }
}

GameServer::~GameServer() = default;

// ---- Clock ----

void GameServer::At(std::int64_t time, Order order, std::function<void()> step) {
    // A time in the past is moved to now; the key orders steps by time and then by Order.
    agenda_.emplace(std::make_pair(std::max(time, now_), static_cast<int>(order)), std::move(step));
}

void GameServer::AdvanceTo(std::chrono::milliseconds time) {
    const std::int64_t target = time.count();
    // Only steps strictly before target run, so a step due exactly at target waits for a later
    // call. Each node is taken out before its step runs, so the step may add to agenda_, and new
    // steps before target run in this same call.
    while (!agenda_.empty() && agenda_.begin()->first.first < target) {
        auto node = agenda_.extract(agenda_.begin());
        // At clamps times to now, so now_ never goes back.
        now_ = std::max(now_, node.key().first);
        node.mapped()();
    }
    now_ = std::max(now_, target);
}

// Game time follows wall time multiplied by timeScale, counted from the game time at this call.
// Example: with timeScale 2 and now_ 10000, 1.5 s of wall time later the tick reaches 13000. The
// timer is made once and only restarted on later calls.
void GameServer::RunInRealTime(double timeScale) {
    timeScale_ = timeScale;
    realStartGameMs_ = now_;
    realClock_.start();
    if (realTime_ == nullptr) {
        realTime_ = new QTimer(this);
        realTime_->setInterval(50);
        connect(realTime_, &QTimer::timeout, this, [this] {
            const auto elapsed = static_cast<double>(realClock_.elapsed()) * timeScale_;
            try {
                AdvanceTo(std::chrono::milliseconds(realStartGameMs_ + std::int64_t(elapsed)));
            } catch (const std::exception& error) {
                Fail(error);
            }
        });
    }
    realTime_->start();
}

void GameServer::Fail(const std::exception& error) {
    // Real time stops before Failed is emitted, so no later tick runs into the same failure.
    StopRealTime();
    Q_EMIT Failed(QString::fromLocal8Bit(error.what()));
}

void GameServer::StopRealTime() {
    if (realTime_ != nullptr) {
        realTime_->stop();
    }
}

// ---- Log ----

void GameServer::Write(LineKind kind, const std::string& event, int slot, std::string name,
                       std::string text, bool typed) {
    // While the log is quiet the event is lost, not delayed, and it is missing from history_ too.
    if (LogQuiet()) {
        return;
    }
    std::string line = log_.Write(LevelTime(), event);
    if (echo_) {
        // The echo gets the line without its final line feed.
        echo_(line.substr(0, line.size() - 1));
    }
    // Without keepHistory only the file and the echo see the line.
    if (!options_.keepHistory) {
        return;
    }
    LogEvent record;
    record.gameMs = now_;
    record.line = std::move(line);
    record.kind = kind;
    record.slot = slot;
    record.name = std::move(name);
    record.typed = typed;
    // Only chat lines are checked for bad words and for a !nextmap request, which must be the
    // whole text in any letter case.
    if (kind == LineKind::Say || kind == LineKind::SayTeam) {
        record.holdsBadWord = options_.badWords.FoundIn(text);
        record.asksNextMap = Lower(text) == "!nextmap";
    }
    record.text = std::move(text);
    record.rotationIndex = rotationIndex_;
    record.logGeneration = log_.generation();
    history_.push_back(std::move(record));
}

// ---- Levels ----

void GameServer::StartLevel(const std::string& map, const std::string& gameType) {
    // level_ rises with every start, which voids the map-end steps queued for earlier levels.
    ++level_;
    levelStart_ = now_;
    map_ = map;
    gameType_ = gameType;
    FindVariable("mapname")->value = map;
    FindVariable("g_gametype")->value = gameType;
    std::string info = "InitGame: \\g_gametype\\" + gameType + "\\gamename\\" +
                       std::string(Title(options_.game)) + "\\mapname\\" + map;
    // Only Cod2's InitGame carries the shortversion key.
    if (options_.game == Game::Cod2) {
        info += "\\shortversion\\1.3";
    }
    info += "\\sv_hostname\\" + FindVariable("sv_hostname")->value + "\\sv_maxclients\\" +
            FindVariable("sv_maxclients")->value + "\\sv_privateClients\\" +
            FindVariable("sv_privateClients")->value + "\\sv_punkbuster\\" +
            FindVariable("sv_punkbuster")->value;
    Write(LineKind::Separator, kDashes);
    Write(LineKind::InitGame, info);
    // With rejoinAtMapStart every player present writes a new J line and starts the level at score
    // 0.
    if (options_.rejoinAtMapStart) {
        for (auto& [slot, player] : players_) {
            player.score = 0;
            Write(LineKind::Join,
                  "J;" + player.guid + ";" + std::to_string(slot) + ";" + player.name, slot,
                  player.name);
        }
    }
    // Every level start, map_restart included, queues a map end of its own.
    ScheduleMapEnd();
}

void GameServer::StartRotationEntry(std::size_t index) {
    rotationIndex_ = index;
    StartLevel(rotation_[index].map, rotation_[index].gameType);
}

void GameServer::ExitLevel() {
    Write(LineKind::ExitLevel, "ExitLevel: executed");
    ShutdownLevel();
}

void GameServer::ShutdownLevel() {
    Write(LineKind::ShutdownGame, "ShutdownGame:");
    Write(LineKind::Separator, kDashes);
}

void GameServer::NextInRotation() {
    // After the last entry the rotation wraps to the first.
    StartRotationEntry((rotationIndex_ + 1) % rotation_.size());
}

void GameServer::EndMap() {
    // A down server leaves the level alone; the restart's own step starts the rotation again.
    if (down()) {
        return;
    }
    ExitLevel();
    NextInRotation();
}

void GameServer::ScheduleMapEnd() {
    // A map length of zero or less lets a map run until rcon or a restart changes it.
    if (options_.mapLength.count() <= 0) {
        return;
    }
    // The step captures the level number, so a level started meanwhile by rcon or a restart keeps
    // this step from ending it.
    At(now_ + options_.mapLength.count(), kLevelStep, [this, level = level_] {
        if (level == level_ && !down()) {
            EndMap();
        }
    });
}

// ---- Script ----

void GameServer::SetEventsPerMinute(double eventsPerMinute) {
    options_.eventsPerMinute = eventsPerMinute;
    // Raising the generation voids the step already queued, so the new rate applies at once
    // instead of after the old gap.
    ++scriptGeneration_;
    ScheduleScript();
}

void GameServer::ScheduleScript() {
    if (options_.eventsPerMinute <= 0) {
        return;
    }
    // The gap comes from the script at the current rate.
    const auto gap = script_.NextGap(options_.eventsPerMinute);
    At(now_ + gap.count(), kScriptStep, [this, generation = scriptGeneration_] {
        if (generation == scriptGeneration_) {
            ScriptStep();
        }
    });
}

void GameServer::ScriptStep() {
    // The next step is queued first, so the script keeps going through downtime and through an
    // exception thrown below.
    ScheduleScript();
    if (down()) {
        return;
    }
    const ScriptChoice choice = script_.Next(players_, now_);
    switch (choice.step) {
        case ScriptStep::Nothing:
            break;
        case ScriptStep::Join:
            Join(choice.name);
            break;
        case ScriptStep::Leave:
            // With slot turnover a leaver may say last words and a newcomer takes the same slot;
            // without it the player just quits.
            if (options_.slotTurnover) {
                MakeWay(choice.slot);
            } else {
                Leave(choice.slot);
            }
            break;
        case ScriptStep::Say:
        case ScriptStep::SayTeam:
        case ScriptStep::NextMap:
            Say(choice.slot, choice.text, choice.team);
            break;
        case ScriptStep::Swear:
            Say(choice.slot, choice.text, choice.team);
            // The swearer waits for what the admin does about it.
            players_[choice.slot].quietUntil = now_ + 60000;
            break;
        case ScriptStep::QuickMessage:
            // Quick messages carry mark 0x14, while Say uses 0x15.
            Chat(choice.slot, choice.text, choice.team, '\x14');
            break;
        case ScriptStep::Damage:
        case ScriptStep::Kill:
            Hit(choice.slot, choice.other, choice.step == ScriptStep::Kill);
            break;
    }
}

// ---- Players ----

int GameServer::FreeSlot() const {
    // Returns the lowest free slot below maxClients, or -1 when the server is full.
    for (int slot = 0; slot < options_.maxClients; ++slot) {
        if (players_.find(slot) == players_.end()) {
            return slot;
        }
    }
    return -1;
}

// Teams exist only outside dm. A new player joins allies while allies are at most half of those
// present: 1 of 3 gives 2 <= 3, so allies; 2 of 3 gives 4 > 3, so axis.
std::string GameServer::TeamForNewPlayer() const {
    if (gameType_ == "dm") {
        return {};
    }
    int allies = 0;
    for (const auto& entry : players_) {
        allies += entry.second.team == "allies" ? 1 : 0;
    }
    return allies * 2 <= static_cast<int>(players_.size()) ? "allies" : "axis";
}

int GameServer::Join(const std::string& name) {
    return JoinSlot(FreeSlot(), name);
}

int GameServer::JoinAs(const std::string& name, const std::string& guid,
                       const std::string& address) {
    return JoinSlot(FreeSlot(), name, guid, address);
}

int GameServer::JoinSlot(int slot, const std::string& name, const std::string& guid,
                         const std::string& address) {
    // A full server (slot -1), a down server or a taken slot writes nothing and returns -1.
    if (slot < 0 || down() || players_.count(slot) != 0) {
        return -1;
    }
    Player player;
    player.slot = slot;
    player.name = name;
    player.team = TeamForNewPlayer();
    // The script fills in the player first; a GUID or address that is given then overrides its
    // values, and zeroGuids turns every GUID into "0".
    script_.Furnish(player);
    if (!guid.empty()) {
        player.guid = guid;
    }
    if (options_.zeroGuids) {
        player.guid = "0";
    }
    if (!address.empty()) {
        player.address = address;
    }
    Write(LineKind::Join, "J;" + player.guid + ";" + std::to_string(slot) + ";" + name, slot, name);
    players_[slot] = std::move(player);
    return slot;
}

void GameServer::Say(int slot, const std::string& text, bool team) {
    Chat(slot, text, team, '\x15');
}

// Writes say; or sayteam;, the GUID, the slot, the name as ChatName gives it, then the mark byte
// and the text. Only mark 0x15 is recorded as typed, and an unknown slot or a down server writes
// nothing.
void GameServer::Chat(int slot, const std::string& text, bool team, char mark) {
    const auto found = players_.find(slot);
    if (found == players_.end() || down()) {
        return;
    }
    const Player& player = found->second;
    const std::string chatName = ChatName(player.name);
    Write(team ? LineKind::SayTeam : LineKind::Say,
          std::string(team ? "sayteam;" : "say;") + player.guid + ";" + std::to_string(slot) + ";" +
              chatName + ";" + mark + text,
          slot, chatName, text, mark == '\x15');
}

void GameServer::Hit(int victim, int attacker, bool killed) {
    const auto found = players_.find(victim);
    if (found == players_.end()) {
        return;
    }
    Player& hurt = found->second;
    const LineKind kind = killed ? LineKind::Kill : LineKind::Damage;
    // Damage follows the clock and the victim slot: a kill does 30 to 119, a hit 5 to 44. Example:
    // now_ 7000 and victim 3 give (1000 + 3) % 90 = 13, so a kill does 43.
    const std::string damage =
        std::to_string(killed ? 30 + (now_ / 7 + victim) % 90 : 5 + (now_ / 7 + victim) % 40);
    const std::string who = std::string(killed ? "K;" : "D;") + hurt.guid + ";" +
                            std::to_string(victim) + ";" + hurt.team + ";" + hurt.name + ";";
    const auto other = players_.find(attacker);
    // An attacker who is not on the server makes a fall by the world, and a kill this way costs
    // the victim a point.
    if (other == players_.end()) {
        Write(kind, who + ";-1;world;;none;" + damage + ";MOD_FALLING;none", victim, hurt.name);
        hurt.score -= killed ? 1 : 0;
        return;
    }
    Player& shooter = other->second;
    const auto pick = [this](const std::vector<std::string>& items, int salt) {
        return items[static_cast<std::size_t>((now_ + salt) % std::int64_t(items.size()))];
    };
    Write(kind,
          who + shooter.guid + ";" + std::to_string(attacker) + ";" + shooter.team + ";" +
              shooter.name + ";" + pick(kWeapons, victim) + ";" + damage + ";" +
              pick(kMeans, attacker) + ";" + pick(kLocations, victim + attacker),
          victim, hurt.name);
    // Only the shooter's score changes when another player makes the kill.
    shooter.score += killed ? 1 : 0;
}

void GameServer::Leave(int slot) {
    Remove(slot);
}

void GameServer::MakeWay(int slot) {
    const Turnover plan = script_.PlanTurnover();
    const std::string leaver = players_[slot].name;
    // Planned last words come at once, and the leaver is marked quiet until the leave time.
    if (!plan.lastWords.empty()) {
        Say(slot, plan.lastWords);
        players_[slot].quietUntil = now_ + plan.leaveAfter;
    }
    const std::int64_t leaveAt = now_ + plan.leaveAfter;
    // Each step finds the slot as the game left it: the leaver may have been kicked already, or
    // the server restarted.
    At(leaveAt, kScriptStep, [this, slot, leaver] {
        const Player* player = PlayerAt(slot);
        if (player != nullptr && player->name == leaver) {
            Leave(slot);
        }
    });
    // The newcomer joins the very slot that was freed, newcomerAfter after the leave; no name, a
    // failed join or no planned words end the chain here.
    At(leaveAt + plan.newcomerAfter, kScriptStep, [this, slot, plan] {
        const std::string name = script_.NewcomerName(players_);
        if (name.empty() || JoinSlot(slot, name) < 0 || plan.newcomerWords.empty()) {
            return;
        }
        // The words check the name as well, because the newcomer may have left or been kicked in
        // between.
        At(now_ + plan.newcomerWordsAfter, kScriptStep, [this, slot, name, plan] {
            const Player* player = PlayerAt(slot);
            if (player != nullptr && player->name == name) {
                Say(slot, plan.newcomerWords);
                players_[slot].quietUntil = now_ + 60000;
            }
        });
    });
}

void GameServer::Remove(int slot) {
    const auto found = players_.find(slot);
    if (found == players_.end()) {
        return;
    }
    const Player& player = found->second;
    // A quit line is written only for a present player, before the entry is erased.
    Write(LineKind::Quit, "Q;" + player.guid + ";" + std::to_string(slot) + ";" + player.name, slot,
          player.name);
    players_.erase(found);
}

// Returns the first slot whose GUID matches adminGuid, or -1.
int GameServer::AdminSlot() const {
    for (const auto& [slot, player] : players_) {
        if (player.guid == options_.adminGuid) {
            return slot;
        }
    }
    return -1;
}

std::string GameServer::PartOfName(const Player& player) {
    const auto lower = [](const std::string& name) {
        std::string text;
        for (const char c : ChatName(name)) {
            text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return text;
    };
    // Names are compared in lower case after ChatName. Example: "Sniper" has six letters, so start
    // is 0 to 3 and the part is "sni", "nip", "ipe" or "per". Names of three letters or fewer, or
    // eight tries without a unique part free of spaces, fall back to the slot number.
    const std::string name = lower(player.name);
    // Three letters of the name that no other player's name holds, as an admin would pick them.
    for (int tries = 0; name.size() > 3 && tries < 8; ++tries) {
        const auto start = static_cast<std::size_t>(adminRandom_() % (name.size() - 2));
        const std::string part = name.substr(start, 3);
        const bool unique = std::none_of(players_.begin(), players_.end(), [&](const auto& entry) {
            return entry.first != player.slot &&
                   lower(entry.second.name).find(part) != std::string::npos;
        });
        if (unique && part.find(' ') == std::string::npos) {
            return part;
        }
    }
    return std::to_string(player.slot);
}

void GameServer::AdminStep(bool firstKick) {
    // The next admin step is queued first, 120 to 240 seconds on, so the admin keeps acting after
    // being absent or the server being down.
    At(now_ + 120000 + static_cast<std::int64_t>(adminRandom_() % 120000), kScriptStep,
       [this] { AdminStep(false); });
    const int admin = AdminSlot();
    std::vector<const Player*> others;
    for (const auto& [slot, player] : players_) {
        if (slot != admin) {
            others.push_back(&player);
        }
    }
    if (admin < 0 || down()) {
        return;
    }
    // With nobody else present the admin only asks for the list.
    if (others.empty()) {
        Say(admin, "!list");
        return;
    }
    const Player& target = *others[adminRandom_() % others.size()];
    // The first step always kicks by name part. Later steps roll 0 to 9: 0 to 3 kick by name part,
    // 4 to 6 warn, 7 and 8 kick by first letter, and 9 lists.
    const int roll = firstKick ? 0 : static_cast<int>(adminRandom_() % 10);
    if (roll < 4) {
        Say(admin, "!kick " + PartOfName(target) + " camping");
    } else if (roll < 7) {
        Say(admin, "!warn " + PartOfName(target) + " mind your language");
    } else if (roll < 9) {
        // One letter: mostly several players hold it.
        const std::string name = ChatName(target.name);
        Say(admin, "!kick " + (name.empty() ? std::string("a") : name.substr(0, 1)));
    } else {
        Say(admin, "!list");
    }
}

void GameServer::ReportStep() {
    // Reports repeat 90 to 210 seconds apart and need at least two players besides the admin.
    At(now_ + 90000 + static_cast<std::int64_t>(adminRandom_() % 120000), kScriptStep,
       [this] { ReportStep(); });
    const int admin = AdminSlot();
    std::vector<const Player*> others;
    for (const auto& [slot, player] : players_) {
        if (slot != admin) {
            others.push_back(&player);
        }
    }
    if (others.size() < 2 || down()) {
        return;
    }
    const Player& reporter = *others[adminRandom_() % others.size()];
    const Player* reported = &reporter;
    // Draws again until the reported player is not the reporter, which ends because there are at
    // least two others.
    while (reported == &reporter) {
        reported = others[adminRandom_() % others.size()];
    }
    Say(reporter.slot, "!report " + PartOfName(*reported) + " wallhack");
}

std::vector<Player> GameServer::players() const {
    std::vector<Player> list;
    for (const auto& entry : players_) {
        list.push_back(entry.second);
    }
    return list;
}

const Player* GameServer::PlayerAt(int slot) const {
    const auto found = players_.find(slot);
    return found == players_.end() ? nullptr : &found->second;
}

// ---- Faults ----

bool GameServer::LogQuiet() const {
    // A server told to write no log writes none.
    if (FindVariable("g_log")->value.empty()) {
        return true;
    }
    // Otherwise the log is quiet while any Quiet window is open, and a Quiet fault with length 0
    // silences it for good.
    return std::any_of(quietLog_.begin(), quietLog_.end(),
                       [this](const Fault& fault) { return IsOpen(fault, now_); });
}

// Request faults act inside OnRequest; truncation, rotation and restart become agenda steps at
// their start, ordered by kFaultStep against other steps of that time; Quiet windows are checked
// on every Write.
void GameServer::ScheduleFault(const Fault& fault) {
    switch (fault.kind) {
        case FaultKind::Silence:
        case FaultKind::Delay:
        case FaultKind::Drop:
            requestFaults_.Add(fault);
            break;
        case FaultKind::Truncate:
            At(fault.at.count(), kFaultStep, [this] { TruncateLog(); });
            break;
        case FaultKind::Rotate:
            At(fault.at.count(), kFaultStep, [this] { RotateLog(); });
            break;
        case FaultKind::Restart:
            // Each restart keeps its own downtime.
            At(fault.at.count(), kFaultStep, [this, length = fault.length] { Restart(length); });
            break;
        case FaultKind::Quiet:
            quietLog_.push_back(fault);
            break;
    }
}

void GameServer::TruncateLog() {
    log_.Truncate();
}

void GameServer::RotateLog() {
    log_.Rotate();
}

void GameServer::Restart(std::chrono::milliseconds downtime) {
    // The process ends: nobody quits in the log, the map's end is void.
    players_.clear();
    // Raising level_ voids the map end still queued for the old level.
    ++level_;
    log_.StartAnew();
    // At downUntil_ the rotation restarts at entry 0, writing a separator and InitGame to the new
    // log.
    downUntil_ = now_ + downtime.count();
    At(downUntil_, kLevelStep, [this, level = level_] {
        // The server comes back with its settings; the rotation starts over. A second restart
        // meanwhile has its own.
        if (level == level_) {
            StartRotationEntry(0);
        }
    });
}

// ---- Variables ----

GameServer::ServerVariable* GameServer::FindVariable(const std::string& name) {
    // Names are compared without letter case, and the first match wins.
    const std::string lowered = Lower(name);
    for (ServerVariable& variable : variables_) {
        if (Lower(variable.name) == lowered) {
            return &variable;
        }
    }
    return nullptr;
}

const GameServer::ServerVariable* GameServer::FindVariable(const std::string& name) const {
    // The const lookup reuses the other one, which changes nothing.
    return const_cast<GameServer*>(this)->FindVariable(name);
}

std::optional<std::string> GameServer::Variable(const std::string& name) const {
    const ServerVariable* variable = FindVariable(name);
    if (variable == nullptr) {
        return std::nullopt;
    }
    return variable->value;
}

void GameServer::SetVariable(const std::string& name, const std::string& value) {
    ServerVariable* variable = FindVariable(name);
    if (variable == nullptr) {
        // An unknown name is added as a writable variable with no default, keeping the case it was
        // given in.
        variables_.push_back({name, value, "", false});
        return;
    }
    variable->value = value;
    // A new rotation takes effect only if it names a map. It is parsed with the current game type
    // where the constructor used dm, and the index is clamped so map_rotate stays in range: index
    // 3 with a new two-entry rotation becomes 1.
    if (Lower(name) == "sv_maprotation") {
        std::vector<RotationEntry> rotation = ParseMapRotation(value, gameType_);
        if (!rotation.empty()) {
            rotation_ = std::move(rotation);
            rotationIndex_ = std::min(rotationIndex_, rotation_.size() - 1);
        }
    }
}

// ---- Requests ----

std::optional<Response> GameServer::OnRequest(const ReceivedDatagram& request) {
    TranscriptEntry entry;
    entry.wallTime = std::chrono::system_clock::now();
    entry.gameMs = now_;
    entry.levelTime = GameLog::TimeStamp(LevelTime());
    entry.command = request.command;
    RequestFate fate = requestFaults_.Decide(now_);
    // A down server loses every request whatever the faults decide, yet the refusal or command is
    // still worked out and recorded.
    if (down()) {
        fate.lost = true;
    }
    std::string reply;
    // Password checks come before the command: with no password set every request is refused, a
    // wrong one refuses this request, and either way the reply text goes into the transcript.
    if (options_.password.empty()) {
        entry.action = Action::Refused;
        reply = std::string(NoPasswordReply(options_.game));
    } else if (request.password != options_.password) {
        entry.action = Action::Refused;
        reply = std::string(BadPasswordReply(options_.game));
    } else {
        // A lost request is still parsed for the transcript, but act is false, so it changes
        // nothing.
        reply = Execute(request.command, entry, !fate.lost);
    }
    if (entry.action == Action::Refused) {
        entry.text = reply;
    }
    entry.carriedOut = !fate.lost;
    // A lost request records a delay of 0 and is answered with an empty Response.
    entry.replyDelay = fate.lost ? std::chrono::milliseconds(0) : fate.delay;
    transcript_.Add(std::move(entry));
    if (fate.lost) {
        return Response{};
    }
    return RconServer::Reply(reply, fate.delay);
}

std::string GameServer::Execute(const std::string& command, TranscriptEntry& entry, bool act) {
    // The first word is matched without letter case; say and tell only record what they would send
    // and return no reply.
    const auto [word, args] = FirstWord(command);
    const std::string name = Lower(word);
    if (name == "say") {
        entry.action = Action::Say;
        entry.text = args;
        return {};
    }
    if (name == "tell") {
        entry.action = Action::Tell;
        const auto [slot, text] = FirstWord(args);
        // A slot that is not a whole number is recorded as -1, which matches no player.
        entry.slot = WholeNumber(slot).value_or(-1);
        entry.text = text;
        if (const Player* player = PlayerAt(entry.slot)) {
            entry.player = player->name;
        }
        return {};
    }
    if (name == "clientkick") {
        return ExecuteKick(args, false, entry, act);
    }
    // Without PunkBuster, pb_sv_kick falls through to the variable handling below.
    if (name == "pb_sv_kick" && options_.punkBuster) {
        return ExecuteKick(args, true, entry, act);
    }
    // A map command with no argument falls through to the variable handling below.
    if (name == "map" && !args.empty()) {
        entry.action = Action::Map;
        entry.text = FirstWord(args).first;
        if (act) {
            ChangeMap(entry.text);
        }
        return {};
    }
    if (name == "map_rotate") {
        entry.action = Action::MapRotate;
        // The transcript names the next entry's map even when the request is lost.
        entry.text = rotation_[(rotationIndex_ + 1) % rotation_.size()].map;
        if (act) {
            ExitLevel();
            NextInRotation();
        }
        return {};
    }
    // Both commands shut the level down and start the same map and game type again, which also
    // queues a new map end.
    if (name == "map_restart" || name == "fast_restart") {
        entry.action = Action::MapRestart;
        entry.text = map_;
        if (act) {
            ShutdownLevel();
            StartLevel(map_, gameType_);
        }
        return {};
    }
    if (name == "status") {
        entry.action = Action::Status;
        // The status reply is built from the current map, players and clock, with a flag for Cod2.
        return StatusReply(map_, players(), now_, options_.game == Game::Cod2);
    }
    std::string variableName = word;
    std::string value = args;
    // set and seta take the variable name from their first argument; for any other word, the word
    // is the name and its arguments are the value.
    if (name == "set" || name == "seta") {
        std::tie(variableName, value) = FirstWord(args);
    }
    ServerVariable* variable = FindVariable(variableName);
    // A known variable given no value is a query, while set with no value sets it empty.
    if (variable != nullptr && value.empty() && name != "set" && name != "seta") {
        entry.action = Action::Query;
        entry.text = variable->name;
        entry.value = variable->value;
        return VariableReply(variable->name, variable->value, variable->defaultValue);
    }
    // A known variable with a value, or set or seta with any name, is a set: read-only variables
    // are refused with a reply, and set with an unknown name creates it. set alone, with no name,
    // ends as unknown.
    if ((variable != nullptr || name == "set" || name == "seta") && !variableName.empty()) {
        entry.action = Action::Set;
        entry.text = variableName;
        entry.value = value;
        if (variable != nullptr && variable->readOnly) {
            return "\"" + variable->name + "\" is read only.\n";
        }
        if (act) {
            SetVariable(variableName, value);
        }
        return {};
    }
    entry.action = Action::Unknown;
    entry.text = word;
    return UnknownCommandReply(word);
}

std::string GameServer::ExecuteKick(const std::string& args, bool punkBuster,
                                    TranscriptEntry& entry, bool act) {
    entry.action = punkBuster ? Action::PbKick : Action::Kick;
    const auto [number, rest] = FirstWord(args);
    // Example: "pb_sv_kick 4 10 cheating" gives slot 3, value "10" and text "cheating"; a bad
    // number gives slot -1.
    const std::optional<int> value = WholeNumber(number);
    // PunkBuster counts players from 1.
    entry.slot = value ? *value - (punkBuster ? 1 : 0) : -1;
    if (punkBuster) {
        std::tie(entry.value, entry.text) = FirstWord(rest);
    }
    // The quit line is written only when act is true and the slot is taken; the reply is empty
    // either way.
    if (const Player* player = PlayerAt(entry.slot)) {
        entry.player = player->name;
        if (act) {
            Remove(entry.slot);
        }
    }
    return {};
}

void GameServer::ChangeMap(const std::string& map) {
    // A map change writes ShutdownGame and a separator but no ExitLevel line.
    ShutdownLevel();
    // The game type stays; a map of the rotation takes the rotation's place with it, so the
    // rotation goes on after it.
    for (std::size_t i = 0; i < rotation_.size(); ++i) {
        // Map names match without letter case, and the first match wins; a map outside the
        // rotation leaves the index as it was.
        if (Lower(rotation_[i].map) == Lower(map)) {
            rotationIndex_ = i;
            break;
        }
    }
    // The game type comes from g_gametype, which an rcon set may have changed since the level
    // started.
    StartLevel(map, FindVariable("g_gametype")->value);
}

}  // namespace quorvane::sim
