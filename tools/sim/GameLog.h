#pragma once
// The game server's log file games_mp.log as the game writes it: each line a time stamp of the
// level's time (minutes right-aligned in three places, a colon, two digits of seconds), a space,
// the event and a line feed. Opened, appended and closed for every line, so a reader always finds
// whole lines. Truncation, rotation and a fresh file are the faults a server's admin or a restart
// cause.

#include <cstdint>
#include <string>

namespace quorvane::sim {

class GameLog {
  public:
    // Appends to the file at `path`, creating it when missing, as a server does at start.
    explicit GameLog(std::string path);

    const std::string& path() const { return path_; }

    // "  0:00", " 12:05", "1454:28".
    static std::string TimeStamp(std::int64_t levelMs);

    // Writes one line: time stamp, space, event, LF; returns the line as written. Throws
    // std::runtime_error when the file cannot be written.
    std::string Write(std::int64_t levelMs, const std::string& event);

    // Cuts the file to nothing; the game goes on writing at its start.
    void Truncate();
    // Renames the file to the first free "<path>.<n>" (n from 1) and starts a new, empty one in
    // its place. A reader never finds the path missing: the old file keeps a second name first, and
    // the new one takes the path in one step. Returns the old file's new name.
    std::string Rotate();
    // Replaces the file by a new, empty one (another file, not the old one cut), as a server that
    // restarts with a fresh log.
    void StartAnew();

    // Counts truncations, rotations and fresh starts so far.
    int generation() const { return generation_; }

  private:
    void ReplaceWithEmptyFile();

    std::string path_;
    int generation_ = 0;
};

}  // namespace quorvane::sim
