// Writes player records as fast as it can until it is killed: every round gathers joins, kills,
// penalties and a ban for a few hundred players and writes them in one transaction, then prints
// "written N". Each round adds exactly kPlayers kills, so a reader can tell a round written
// in part from whole ones.

#include <cstdio>
#include <string>

#include "bot/records/PlayerRecords.h"

namespace {

constexpr int kPlayers = 300;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: records_writer DATABASE\n");
        return 2;
    }
    quorvane::PlayerRecords records([](const quorvane::StatusText&) {});
    if (!records.Open(argv[1], std::chrono::system_clock::now())) {
        return 1;
    }
    for (long round = 1;; ++round) {
        const auto now = std::chrono::system_clock::now();
        for (int i = 0; i < kPlayers; ++i) {
            quorvane::RecordKey key;
            key.guid = std::to_string(100000 + i);
            quorvane::RecordKey victim;
            victim.guid = std::to_string(100000 + (i + 1) % kPlayers);
            records.Seen(key, "Player " + std::to_string(i) + " round " + std::to_string(round),
                         "203.0.113." + std::to_string(i % 250), now, true);
            records.CountKill(key, victim, "mp_toujane", quorvane::KillKind::Kill);
        }
        records.AddPenalty({"100001", {}, {}}, "Player 1", quorvane::PenaltyKind::Warning, {},
                           "round " + std::to_string(round), now);
        quorvane::BanRecord ban;
        ban.playerKey = "guid 100002";
        ban.guid = "100002";
        ban.at = now;
        ban.until = now + std::chrono::hours(1);
        records.AddBan(ban);
        if (!records.Flush()) {
            return 1;
        }
        std::printf("written %ld\n", round);
        std::fflush(stdout);
    }
}
