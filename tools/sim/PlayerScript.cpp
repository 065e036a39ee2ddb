/*
 * Scripts the simulated players. Fixed tables of names, chat phrases, swear templates and quick
 * messages are filtered in the constructor against the bad-word list. Every choice then draws from
 * one seeded generator, only through Below and PickFrom. Each call uses a count of numbers that
 * depends on its branch, so adding, removing or reordering any draw changes every later choice for
 * the same seed. Next builds a weighted table of steps from the current players, rolls one, then
 * fills in the actor, partner or text. PlanTurnover, NewcomerName and Furnish draw from the same
 * stream.
 */
#include "tools/sim/PlayerScript.h"

#include <algorithm>
#include <cctype>

namespace quorvane::sim {
namespace {

// Several names hold colour codes, so their chat form differs from the form in join and kill
// lines.
const std::vector<std::string> kNames = {
    "Ann",
    "Big Bob",
    "^1Red^7Baron",
    "^4[SAS]^7Tommy",
    "Kowalski",
    "^2Lucky^3Luke",
    "Mara",
    "Grim^0Reaper",
    "^5Ice^7Man",
    "Sgt. Pepper",
    "Zed",
    "Olga",
    // Windows-1251 letters only: its chat lines carry an empty name.
    "\xC8\xE2\xE0\xED",
    "^3Yellow^7Jacket",
    "Hans",
    "Pierre",
    "^6Pink^7Panther",
    "Tex",
};

const std::vector<std::string> kPhrases = {
    "hello all",  "gg",
    "nice shot!", "where is everybody?",
    "lag...",     "who has the flag?",
    "lol",        "brb",
    "cover me",   "rush the bridge",
    "good map",   "one more round",
    "thx",        "sniper in the church tower",
    "medic!",     "follow me",
};

// Each form holds "%w" exactly once, so the find in SwearLine always succeeds.
const std::vector<std::string> kSwearForms = {
    "%w", "what the %w", "%w this map", "oh %w!", "you %w camper", "stop camping, %w",
};

const std::vector<std::string> kQuickMessages = {
    "QUICKMESSAGE_FOLLOW_ME",
    "QUICKMESSAGE_MOVE_IN",
    "QUICKMESSAGE_IM_ON_MY_WAY",
    "QUICKMESSAGE_GREAT_SHOT",
};

// The cast to unsigned char keeps bytes above 0x7F from reaching toupper as negative values, which
// it does not accept.
std::string Upper(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

}  // namespace

PlayerScript::PlayerScript(std::uint32_t seed, Game game, const BadWords& badWords, int maxPlayers,
                           bool turnover)
    : random_(seed),
      game_(game),
      badWords_(badWords),
      maxPlayers_(maxPlayers),
      turnover_(turnover) {
    // A list that happens to hold part of a name or phrase must not make an innocent line a
    // swear.
    for (const std::string& name : kNames) {
        // Both forms are checked because removing colour codes can join text: "Grim^0Reaper"
        // becomes "GrimReaper" in chat.
        if (!badWords.FoundIn(name) && !badWords.FoundIn(ChatName(name))) {
            names_.push_back(name);
        }
    }
    for (const std::string& phrase : kPhrases) {
        if (!badWords.FoundIn(phrase)) {
            phrases_.push_back(phrase);
        }
    }
    // Keeps PickFrom(phrases_) from indexing an empty vector. An empty names_ needs no fallback:
    // Next then never offers Join.
    if (phrases_.empty()) {
        phrases_.push_back("...");
    }
}

int PlayerScript::Below(int n) {
    // Returns a value in [0, n). For n of 1 or less it returns 0 without drawing, so such calls do
    // not advance the sequence.
    return n <= 1 ? 0 : static_cast<int>(random_() % static_cast<std::uint32_t>(n));
}

std::chrono::milliseconds PlayerScript::NextGap(double eventsPerMinute) {
    const double mean = 60000.0 / eventsPerMinute;
    // share lies in [0.5, 1.5) because random_() / 2^32 lies in [0, 1). At 12 events per minute
    // the mean is 5000 ms, giving gaps of 2500 to 7499 ms, never under 1 ms.
    const double share = 0.5 + static_cast<double>(random_()) / 4294967296.0;
    return std::chrono::milliseconds(std::max<std::int64_t>(1, std::int64_t(mean * share)));
}

std::string PlayerScript::SwearLine() {
    std::string word = PickFrom(badWords_.words());
    // The three casings are equally likely: all capitals, first letter capitalised, or as listed.
    switch (Below(3)) {
        case 0:
            word = Upper(word);
            break;
        case 1:
            word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
            break;
        default:
            break;
    }
    std::string line = PickFrom(kSwearForms);
    line.replace(line.find("%w"), 2, word);
    return line;
}

// Names are compared in their raw form, and the result keeps the order of names_, so a pick from
// it depends only on the seed and the players present.
std::vector<std::string> PlayerScript::AbsentNames(const std::map<int, Player>& players) const {
    std::vector<std::string> absent;
    for (const std::string& name : names_) {
        const bool present = std::any_of(players.begin(), players.end(), [&](const auto& entry) {
            return entry.second.name == name;
        });
        if (!present) {
            absent.push_back(name);
        }
    }
    return absent;
}

std::string PlayerScript::NewcomerName(const std::map<int, Player>& players) {
    const std::vector<std::string> absent = AbsentNames(players);
    // When every name is taken it returns empty without drawing.
    return absent.empty() ? std::string() : PickFrom(absent);
}

Turnover PlayerScript::PlanTurnover() {
    Turnover plan;
    // Two leavers in five swear first, then quit 200 to 1499 ms later. The newcomer joins 300 to
    // 1999 ms after the quit, and one in four swears 300 to 1799 ms after joining.
    if (Below(5) < 2) {
        plan.lastWords = SwearLine();
        plan.leaveAfter = 200 + Below(1300);
    }
    plan.newcomerAfter = 300 + Below(1700);
    if (Below(4) == 0) {
        plan.newcomerWords = SwearLine();
        plan.newcomerWordsAfter = 300 + Below(1500);
    }
    return plan;
}

ScriptChoice PlayerScript::Next(const std::map<int, Player>& players, std::int64_t nowMs) {
    std::vector<int> free;  // players the script may move
    for (const auto& [slot, player] : players) {
        // A player whose quietUntil equals nowMs is free again.
        if (player.quietUntil <= nowMs) {
            free.push_back(slot);
        }
    }
    const int count = static_cast<int>(players.size());
    const std::vector<std::string> absent = AbsentNames(players);
    const bool canJoin = count < maxPlayers_ && !absent.empty();

    struct Weighted {
        ScriptStep step;
        int weight;
    };
    std::vector<Weighted> table;
    // With fewer than two players, Join weighs 60 and crowds out the rest, so the server fills up
    // early.
    if (canJoin) {
        table.push_back({ScriptStep::Join, count < 2 ? 60 : 10});
    }
    if (!free.empty()) {
        if (turnover_) {
            table.push_back({ScriptStep::Leave, 25});
        } else if (count > 2) {
            table.push_back({ScriptStep::Leave, 5});
        }
        table.push_back({ScriptStep::Say, 22});
        table.push_back({ScriptStep::SayTeam, 8});
        table.push_back({ScriptStep::NextMap, 9});
        table.push_back({ScriptStep::Swear, 7});
        table.push_back({ScriptStep::Damage, 15});
        table.push_back({ScriptStep::Kill, 20});
        if (HasQuickMessages(game_)) {
            table.push_back({ScriptStep::QuickMessage, 6});
        }
    }
    int total = 0;
    for (const Weighted& entry : table) {
        total += entry.weight;
    }
    ScriptChoice choice;
    // No Join is possible and nobody is free: the choice stays Nothing, with slot -1.
    if (total == 0) {
        return choice;
    }
    // The roll walks the table subtracting weights. Example: Join 10, Leave 5, Say 22 and roll 12
    // passes Join (12 ≥ 10), leaves 2, and 2 < 5 picks Leave.
    int roll = Below(total);
    for (const Weighted& entry : table) {
        if (roll < entry.weight) {
            choice.step = entry.step;
            break;
        }
        roll -= entry.weight;
    }
    if (choice.step == ScriptStep::Join) {
        choice.name = PickFrom(absent);
        return choice;
    }
    // Every step other than Join was added only when free is non-empty, so this pick is always
    // valid here.
    choice.slot = PickFrom(free);
    switch (choice.step) {
        case ScriptStep::Say:
        case ScriptStep::SayTeam:
            choice.team = choice.step == ScriptStep::SayTeam;
            choice.text = PickFrom(phrases_);
            break;
        case ScriptStep::NextMap:
            choice.team = Below(4) == 0;
            // "!nextmap" two times in three, "!NextMap" one in three.
            choice.text = Below(3) == 0 ? "!NextMap" : "!nextmap";
            break;
        case ScriptStep::Swear:
            choice.team = Below(4) == 0;
            choice.text = SwearLine();
            break;
        case ScriptStep::QuickMessage:
            choice.team = Below(2) == 0;
            choice.text = PickFrom(kQuickMessages);
            break;
        case ScriptStep::Damage:
        case ScriptStep::Kill: {
            std::vector<int> others;
            for (const auto& entry : players) {
                // Attackers come from every player, quiet ones included; only the victim must be
                // free.
                if (entry.first != choice.slot) {
                    others.push_back(entry.first);
                }
            }
            // Now and then the world wins: a fall.
            choice.other = others.empty() || Below(8) == 0 ? -1 : PickFrom(others);
            break;
        }
        default:
            break;
    }
    return choice;
}

void PlayerScript::Furnish(Player& player) {
    // The guid is always six digits (100000 to 999999), which fills StatusReply's "%6s" column
    // exactly. Ping is 20 to 149 and qport 1000 to 64999. Rate is 25000 or 5000 with even odds.
    // The last octet of the address follows the slot.
    player.guid = std::to_string(100000 + Below(900000));
    player.ping = 20 + Below(130);
    player.address = "203.0.113." + std::to_string(10 + player.slot) + ":" +
                     std::to_string(20000 + Below(40000));
    player.qport = 1000 + Below(64000);
    player.rate = Below(2) == 0 ? 25000 : 5000;
}

}  // namespace quorvane::sim
