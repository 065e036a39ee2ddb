#pragma once
// What the bot should have sent for what it read: for each tick of a SimBot, the commands that the
// log lines of that tick call for, in order (a greeting per join, a warning and a kick per swear,
// the next map per !nextmap, a mapname query per map line and a rotation query before it at a map
// start), then the broadcast when the tick count says so. Compared with what the simulator
// received, tick by tick; the kicks are also checked on the simulator's side: the swearer, and
// nobody else, left the game.

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/sim/SimBot.h"

namespace quorvane::test {

struct ModelCounts {
    int joins = 0;
    int swears = 0;
    int nextMaps = 0;
    int mapLines = 0;
    int broadcasts = 0;
    int lostRequests = 0;
};

class BotModel {
  public:
    explicit BotModel(const SimBot& s) : s_(s) {}

    // The empty text when every tick matched; else the first tick that did not, with both lists.
    std::string Check(ModelCounts* counts = nullptr) const {
        ModelCounts seen;
        const sim::GameServer& sim = *s_.sim;
        const auto& events = sim.logEvents();
        const auto& transcript = sim.transcript().entries();
        const BotSetup& setup = s_.setup;
        std::size_t botMap = StartMap();
        std::size_t lastBroadcast = 0;  // the bot's first broadcast is the list's second line
        const int period =
            static_cast<int>(std::ceil(setup.broadcastSeconds * 1000.0 / setup.logInterval)) + 1;
        std::map<int, std::string> names;  // slot -> name as the join line gave it
        std::size_t replayed = 0;
        for (const TickRecord& tick : s_.ticks) {
            std::vector<std::string> expected;
            std::vector<std::string> kicked;  // the name each kick of this tick must remove
            for (; replayed < tick.firstEvent; ++replayed) {
                Follow(events[replayed], names);
            }
            for (std::size_t i = tick.firstEvent; i < tick.endEvent; ++i, ++replayed) {
                const sim::LogEvent& event = events[i];
                Follow(event, names);
                switch (event.kind) {
                    case sim::LineKind::Join:
                        ++seen.joins;
                        expected.push_back("say " + setup.prefix + "Welcome to the server, " +
                                           event.name);
                        break;
                    case sim::LineKind::Say:
                    case sim::LineKind::SayTeam:
                        if (event.holdsBadWord) {
                            ++seen.swears;
                            const std::string warning = Replace(setup.warning, "%n", event.name);
                            expected.push_back(event.name.empty()
                                                   ? "say " + setup.prefix + warning
                                                   : "tell " + std::to_string(event.slot) + " " +
                                                         setup.prefix + warning);
                            expected.push_back(setup.punkBusterKicks
                                                   ? "pb_sv_kick " +
                                                         std::to_string(event.slot + 1) +
                                                         " 2 Kicked by Quorvane"
                                                   : "clientkick " + std::to_string(event.slot));
                            kicked.push_back(names[event.slot]);
                        } else if (event.asksNextMap) {
                            ++seen.nextMaps;
                            const auto& rotation = sim.rotation();
                            const sim::RotationEntry& next =
                                rotation[(botMap + 1) % rotation.size()];
                            expected.push_back("say " + setup.prefix +
                                               Replace(Replace(setup.nextMapAnswer, "%m", next.map),
                                                       "%g", next.gameType));
                        }
                        break;
                    case sim::LineKind::InitGame:
                    case sim::LineKind::ExitLevel:
                    case sim::LineKind::ShutdownGame: {
                        ++seen.mapLines;
                        // A map start reads the rotation again before the map name.
                        if (event.kind == sim::LineKind::InitGame) {
                            expected.push_back("sv_maprotation");
                        }
                        expected.push_back("mapname");
                        // The bot takes the map from the answer, when one came.
                        const std::size_t request = tick.firstRequest + expected.size() - 1;
                        if (request < transcript.size() && transcript[request].carriedOut &&
                            transcript[request].action == sim::Action::Query) {
                            botMap = IndexOf(transcript[request].value, botMap);
                        }
                        break;
                    }
                    default:
                        break;
                }
            }
            if (setup.broadcastsOn && tick.number % period == 0) {
                ++seen.broadcasts;
                lastBroadcast = (lastBroadcast + 1) % setup.broadcasts.size();
                expected.push_back("say " + setup.prefix + setup.broadcasts[lastBroadcast]);
            }
            const std::vector<std::string> actual = s_.Commands(tick.firstRequest, tick.endRequest);
            if (actual != expected) {
                return "tick " + std::to_string(tick.number) + ": expected\n" + Join(expected) +
                       "but the bot sent\n" + Join(actual);
            }
            std::size_t kick = 0;
            for (std::size_t r = tick.firstRequest; r < tick.endRequest; ++r) {
                const sim::TranscriptEntry& entry = transcript[r];
                seen.lostRequests += entry.carriedOut ? 0 : 1;
                if (entry.action != sim::Action::Kick && entry.action != sim::Action::PbKick) {
                    continue;
                }
                if (entry.carriedOut && entry.player != kicked[kick]) {
                    return "tick " + std::to_string(tick.number) + ": the kick " + entry.command +
                           " removed \"" + entry.player + "\", not the swearer \"" + kicked[kick] +
                           "\"";
                }
                ++kick;
            }
        }
        if (counts != nullptr) {
            *counts = seen;
        }
        return {};
    }

  private:
    static std::string Replace(std::string text, const std::string& what, const std::string& with) {
        for (std::size_t at = text.find(what); at != std::string::npos;
             at = text.find(what, at + with.size())) {
            text.replace(at, what.size(), with);
        }
        return text;
    }

    static std::string Join(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) {
            text += "  " + line + "\n";
        }
        return text;
    }

    static void Follow(const sim::LogEvent& event, std::map<int, std::string>& names) {
        if (event.kind == sim::LineKind::Join) {
            names[event.slot] = event.name;
        }
    }

    // The place of the map the bot found at its start: its last mapname answer before then.
    std::size_t StartMap() const {
        const auto& transcript = s_.sim->transcript().entries();
        std::size_t index = 0;
        for (std::size_t r = 0; r < s_.startRequests && r < transcript.size(); ++r) {
            if (transcript[r].action == sim::Action::Query && transcript[r].text == "mapname" &&
                transcript[r].carriedOut) {
                index = IndexOf(transcript[r].value, index);
            }
        }
        return index;
    }

    // Like the bot: the last entry of the rotation with that map; an unknown map keeps the place.
    std::size_t IndexOf(const std::string& map, std::size_t current) const {
        const auto& rotation = s_.sim->rotation();
        for (std::size_t i = 0; i < rotation.size(); ++i) {
            if (rotation[i].map == map) {
                current = i;
            }
        }
        return current;
    }

    const SimBot& s_;
};

}  // namespace quorvane::test
