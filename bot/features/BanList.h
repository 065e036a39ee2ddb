#pragma once
// Kicks that last: players the bad-word filter kicked, kicked again at every join until their ban
// ends. Kept in bans.txt beside settings.txt, one ban a line,
//   "2025-06-01 14:05:00 UTC","guid","name","reason"
// (the guid is empty for a player known by name), so bans survive restarts and an admin may delete
// a line while the bot is stopped. Lines that cannot be read are reported and written back as they
// were, where they were, so nothing an admin typed is lost.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bot/core/StatusText.h"
#include "bot/features/PlayerIdentity.h"

namespace quorvane {

class CodePage;

struct Ban {
    // Whole seconds: a date far beyond the system clock's range (9999-12-31, a ban for good) is
    // still a date, where the clock's own time points would wrap into the past.
    std::chrono::sys_seconds until;
    PlayerIdentity player;
    std::string reason;
};

class BanList {
  public:
    using Clock = std::chrono::system_clock;

    // path empty: bans are kept for this run only. display reports read and write failures. Names
    // read from the file are cleaned as codePage cleans them at each load.
    BanList(std::string path, std::function<void(const StatusText&)> display,
            const CodePage& codePage);

    // Replaces the bans by the file's, dropping those that ended by now (and rewriting the file
    // when any did). A missing file is no bans.
    void Load(Clock::time_point now);

    // The ban of the player that still runs at now. An ended ban found on the way is dropped.
    std::optional<Ban> Find(const PlayerIdentity& player, Clock::time_point now);

    // Adds a ban, replacing an earlier one of the same player, drops the bans that ended by now
    // (their players may never come back to end them at a join), and rewrites the file.
    void Add(Ban ban, Clock::time_point now);

    // Lifts the ban of the player with this key (PlayerIdentity::Key) and rewrites the file;
    // false when there is none.
    bool Remove(const std::string& key);

    std::vector<Ban> bans() const;
    const std::string& path() const { return path_; }

    // The time as bans.txt writes it: "2025-06-01 14:05:00 UTC".
    static std::string TimeText(std::chrono::sys_seconds at);

  private:
    // A line of the file: a ban, or a line that is none, kept to be written back as it was.
    struct Line {
        std::optional<Ban> ban;
        std::string text;
    };

    void Save();
    std::vector<Line>::iterator FindLine(const std::string& key);

    std::string path_;
    std::function<void(const StatusText&)> display_;
    const CodePage& codePage_;
    // In file order; bans added since the load follow the lines read.
    std::vector<Line> lines_;
    // False after a failed read: the file is then left alone rather than overwritten.
    bool fileReadable_ = true;
};

}  // namespace quorvane
