#pragma once
// What the bot should have sent for what it read: for each tick of a SimBot, the commands that the
// log lines of that tick call for, in order (a greeting per join, a warning and a kick per swear,
// the next map per !nextmap, a mapname query per map line and a rotation query before it at a map
// start), then the broadcast when the tick count says so. Compared with what the simulator
// received, tick by tick; the kicks are also checked on the simulator's side: the swearer, and
// nobody else, left the game.
//
// A private line or a kick goes out only while the slot still holds the player the line named, as
// far as the log shows when it is sent: the lines of the tick, and the quit lines of the kicks
// carried out before it. Otherwise it is not sent. A chat line without a name is named by the join
// line of its slot, when the bot read one.

#include <cmath>
#include <map>
#include <optional>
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
    int dropped = 0;  // private lines and kicks not sent: the slot had changed hands
    // Private lines and kicks carried out while another player than the one meant held the slot.
    int wrongPlayer = 0;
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
        Holders holders;  // who holds each slot at the line, by the join lines
        Holders read;     // the same, by the join and quit lines the bot read since its start
        std::size_t replayed = 0;
        for (const TickRecord& tick : s_.ticks) {
            std::vector<std::string> expected;
            std::vector<std::string> meant;   // who each command is for (private lines, kicks)
            std::vector<std::string> kicked;  // the name each kick of this tick must remove
            for (; replayed < tick.firstEvent; ++replayed) {
                Follow(events[replayed], holders);
                if (replayed >= s_.ticks.front().firstEvent) {
                    Follow(events[replayed], read);
                }
            }
            // The log as far as the bot has read it when it sends.
            Holders head = holders;
            for (std::size_t i = tick.firstEvent; i < tick.endEvent; ++i) {
                Follow(events[i], head);
            }
            // A command for the slot: sent while the slot still holds the same player.
            const auto toSlot = [&](int slot, const std::string& command) {
                if (head[slot] != holders[slot]) {
                    ++seen.dropped;
                    return false;
                }
                expected.push_back(command);
                meant.resize(expected.size());
                meant.back() = holders[slot].value_or("");
                return true;
            };
            for (std::size_t i = tick.firstEvent; i < tick.endEvent; ++i, ++replayed) {
                const sim::LogEvent& event = events[i];
                Follow(event, holders);
                Follow(event, read);
                switch (event.kind) {
                    case sim::LineKind::Join: {
                        ++seen.joins;
                        const std::string greeting =
                            setup.prefix + "Welcome to the server, " + event.name;
                        if (!setup.useTell) {
                            expected.push_back("say " + greeting);
                        } else {
                            toSlot(event.slot,
                                   "tell " + std::to_string(event.slot) + " " + greeting);
                        }
                        break;
                    }
                    case sim::LineKind::Say:
                    case sim::LineKind::SayTeam:
                        if (event.holdsBadWord) {
                            ++seen.swears;
                            const std::string name =
                                event.name.empty() ? read[event.slot].value_or("") : event.name;
                            const std::string warning = Replace(setup.warning, "%n", name);
                            if (name.empty()) {
                                expected.push_back("say " + setup.prefix + warning);
                            } else {
                                toSlot(event.slot, "tell " + std::to_string(event.slot) + " " +
                                                       setup.prefix + warning);
                            }
                            const bool kicks = toSlot(
                                event.slot, setup.punkBusterKicks
                                                ? "pb_sv_kick " + std::to_string(event.slot + 1) +
                                                      " 2 Kicked by Quorvane"
                                                : "clientkick " + std::to_string(event.slot));
                            const std::size_t request = tick.firstRequest + expected.size() - 1;
                            if (kicks) {
                                kicked.push_back(holders[event.slot].value_or(""));
                                // The game writes the quit line at once; the next command's
                                // reading finds it.
                                if (request < transcript.size() && transcript[request].carriedOut &&
                                    !transcript[request].player.empty()) {
                                    head[event.slot] = std::nullopt;
                                }
                            }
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
            meant.resize(expected.size());
            for (std::size_t r = 0; r < expected.size(); ++r) {
                const sim::TranscriptEntry& entry = transcript[tick.firstRequest + r];
                const bool toPlayer = entry.action == sim::Action::Tell ||
                                      entry.action == sim::Action::Kick ||
                                      entry.action == sim::Action::PbKick;
                seen.wrongPlayer += toPlayer && entry.carriedOut && entry.player != meant[r];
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

    // Slot -> the name it joined with; an empty optional for a slot left by a quit line.
    using Holders = std::map<int, std::optional<std::string>>;

    static void Follow(const sim::LogEvent& event, Holders& holders) {
        if (event.kind == sim::LineKind::Join) {
            holders[event.slot] = event.name;
        } else if (event.kind == sim::LineKind::Quit) {
            holders[event.slot] = std::nullopt;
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
