#pragma once
// What the scripted players do next: join, chat, ask for the next map, swear, kill, leave. Every
// choice is drawn from one random sequence seeded at the start, so a run with the same seed and
// the same answers from the bot plays the same game.

#include <chrono>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tools/sim/BadWords.h"
#include "tools/sim/Game.h"
#include "tools/sim/Player.h"

namespace quorvane::sim {

enum class ScriptStep {
    Nothing,
    Join,
    Leave,
    Say,
    SayTeam,
    NextMap,
    Swear,
    Damage,
    Kill,
    QuickMessage
};

// How one player makes way for the next in fast slot turnover: some swear just before they go,
// some newcomers soon after they come. Times in milliseconds of the game's clock.
struct Turnover {
    std::string lastWords;      // a swear before leaving, or nothing
    int leaveAfter = 0;         // from the last words to the quit line
    int newcomerAfter = 0;      // from the quit line to the newcomer's join line
    std::string newcomerWords;  // a swear soon after joining, or nothing
    int newcomerWordsAfter = 0;
};

struct ScriptChoice {
    ScriptStep step = ScriptStep::Nothing;
    int slot = -1;      // who acts (the victim of a kill)
    int other = -1;     // a kill's attacker, -1 for the world
    std::string name;   // join: the new player's name
    std::string text;   // chat: the message
    bool team = false;  // chat: to the team
};

class PlayerScript {
  public:
    // With turnover, players leave far more often, and each leaver's slot is soon another's
    // (PlanTurnover).
    PlayerScript(std::uint32_t seed, Game game, const BadWords& badWords, int maxPlayers,
                 bool turnover = false);

    // The time to the next step at this pace: on average 60 s / eventsPerMinute, between half
    // and one and a half of it.
    std::chrono::milliseconds NextGap(double eventsPerMinute);

    // The next step. Players whose quietUntil lies ahead of `nowMs` are left alone.
    ScriptChoice Next(const std::map<int, Player>& players, std::int64_t nowMs);

    // How the next leaver makes way for a newcomer.
    Turnover PlanTurnover();

    // A name nobody on the server uses, or the empty text when every name is taken.
    std::string NewcomerName(const std::map<int, Player>& players);

    // Made-up particulars of a new player.
    void Furnish(Player& player);

    // The names the script's players use, none holding a bad word.
    const std::vector<std::string>& names() const { return names_; }

  private:
    int Below(int n);
    template <typename T>
    const T& PickFrom(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(Below(static_cast<int>(items.size())))];
    }
    std::string SwearLine();
    std::vector<std::string> AbsentNames(const std::map<int, Player>& players) const;

    std::mt19937 random_;
    Game game_;
    const BadWords& badWords_;
    int maxPlayers_;
    bool turnover_;
    std::vector<std::string> names_;
    std::vector<std::string> phrases_;
};

}  // namespace quorvane::sim
