#pragma once
// Who may use the admin commands, from admins.txt beside settings.txt: one "ID","LEVEL" pair a
// line, ID a guid or "ip:" and an address, LEVEL 1 (moderator), 2 (admin) or 3 (owner). A name
// never makes an admin: a guid counts only when it is not "0", and an address only as the
// server's status shows it for the player's slot at the moment of the command.

#include <functional>
#include <string>
#include <vector>

#include "bot/core/StatusText.h"

namespace quorvane {

inline constexpr int kModerator = 1;
inline constexpr int kAdmin = 2;
inline constexpr int kOwner = 3;

class AdminList {
  public:
    struct Entry {
        std::string guid;     // empty for an address entry
        std::string address;  // without "ip:"; empty for a guid entry
        int level = 0;
    };

    // Replaces the list from the file. A missing file is no admins; a line that cannot be read
    // (a level that is no number from 1 to 3, a guid "0", an empty ID) is reported and left out.
    void Load(const std::string& path, const std::function<void(const StatusText&)>& display);

    // The level of a player with this guid (as the log gave it) and this address as status shows
    // it (with or without port; empty when unknown); 0 for everybody else. The higher of the
    // matching entries counts.
    int LevelOf(const std::string& guid, const std::string& address) const;

    // True when some entry is by address: the command then needs the server's status.
    bool HasAddressEntries() const;

    const std::vector<Entry>& entries() const { return entries_; }

  private:
    std::vector<Entry> entries_;
};

}  // namespace quorvane
