/*
 * Reads admins.txt into a list of guid or address entries, each with a level from 1 to 3, and
 * tells which level a player holds by matching the player's guid or host against every entry. Load
 * clears the list first, so each call replaces it. LevelOf and HasAddressEntries only read what
 * the last Load left.
 */
#include "bot/features/AdminList.h"

#include <algorithm>

#include "bot/core/BotError.h"
#include "bot/core/ListInput.h"
#include "bot/core/TextFiles.h"

namespace quorvane {
namespace {

std::string WithoutPort(const std::string& address) {
    const std::size_t colon = address.rfind(':');
    return colon == std::string::npos ? address : address.substr(0, colon);
}

}  // namespace

void AdminList::Load(const std::string& path,
                     const std::function<void(const StatusText&)>& display) {
    // Cleared before the read, so a missing or unreadable file leaves no admins rather than the
    // old list.
    entries_.clear();
    std::string text;
    try {
        text = ReadWholeFile(path);
    } catch (...) {
        const BotError error = CurrentError();
        if (error.number() != kErrFileNotFound) {
            display("-> Error while loading admins (" + std::to_string(error.number()) +
                    "): " + error.description());
        }
        return;
    }
    // Counts blank lines too, so a reported number is the line's number in the file.
    std::size_t lineNumber = 0;
    for (const std::string& line : SplitTextLines(text)) {
        ++lineNumber;
        if (line.find_first_not_of(" \t") == std::string::npos) {
            continue;
        }
        ListInput input(line);
        std::string id;
        std::string level;
        // A line with fewer than two fields keeps what was read before the failure; an empty level
        // then fails the check below and the line is reported.
        try {
            id = input.ReadField();
            level = input.ReadField();
        } catch (...) {
        }
        Entry entry;
        // Only one digit from 1 to 3 counts: "4" or "02" leaves level 0 and the line is rejected.
        if (level.size() == 1 && level[0] >= '1' && level[0] <= '3') {
            entry.level = level[0] - '0';
        }
        if (id.starts_with("ip:")) {
            entry.address = WithoutPort(id.substr(3));
        } else if (id != "0") {
            entry.guid = id;
        }
        if (entry.level == 0 || (entry.guid.empty() && entry.address.empty())) {
            display("-> admins.txt line " + std::to_string(lineNumber) +
                    " is no admin and is left out: " + line);
            continue;
        }
        entries_.push_back(std::move(entry));
    }
}

int AdminList::LevelOf(const std::string& guid, const std::string& address) const {
    const std::string host = WithoutPort(address);
    int level = 0;
    for (const Entry& entry : entries_) {
        // A player guid of "0" never matches, so such a player is found by address alone.
        const bool byGuid = !entry.guid.empty() && guid != "0" && entry.guid == guid;
        const bool byAddress = !entry.address.empty() && !host.empty() && entry.address == host;
        if (byGuid || byAddress) {
            // The highest matching entry wins: a guid entry at 1 and an address entry at 3 give 3.
            level = std::max(level, entry.level);
        }
    }
    return level;
}

bool AdminList::HasAddressEntries() const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [](const Entry& entry) { return !entry.address.empty(); });
}

}  // namespace quorvane
