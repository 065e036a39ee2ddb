/*
 * Fills the shared server cache from three server variables and keeps the current map's place in
 * the rotation. RefreshServerInfo reads private slots, host name and rotation at a core start and
 * keeps the game type that rotation parsing needs. RefreshRotation and RefreshMapName run later
 * and catch their own errors; ReportRotationError turns those errors into a message, and an
 * unreadable rotation also turns RotationKnown off. The RotationKnown and RotationList values that
 * TakeRotation writes decide whether the map search runs.
 */
#include "bot/rcon/ServerInfo.h"

#include <cctype>

#include "bot/core/BotError.h"
#include "bot/core/Conversions.h"
#include "bot/core/Rotation.h"
#include "bot/rcon/RconGateway.h"

namespace quorvane {
namespace {

std::string Lower(std::string text) {
    for (char& c : text) {
        // tolower needs an unsigned char value, because a plain char above 127 would be negative.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

bool IsBlank(const std::string& text) {
    // Empty text counts as blank too.
    return text.find_first_not_of(" \t") == std::string::npos;
}

// Piece 1 of the entry cut at spaces: its map name.
std::string MapOf(const std::string& entry) {
    // For the entry "sd mp_x y" the first blank is at 2 and the next at 7, so the length is 4 and
    // the result is "mp_x". With no second blank the rest of the entry is taken; with no blank at
    // all the entry is out of range.
    const std::size_t space = entry.find(' ');
    if (space == std::string::npos) {
        throw BotError::OutOfRange();
    }
    const std::size_t end = entry.find(' ', space + 1);
    return entry.substr(space + 1, end == std::string::npos ? end : end - space - 1);
}

}  // namespace

ServerInfo::ServerInfo(ServerInfoCache& cache, RconGateway& gateway,
                       std::function<void(const std::string&)> display)
    : cache_(cache), gateway_(gateway), display_(std::move(display)) {}

void ServerInfo::RefreshServerInfo(const std::string& gameType) {
    const std::string privateClients = gateway_.RconQuery("sv_privateclients");
    // Empty text means the query failed and was already reported, so the slots count as 0.
    cache_.PrivateSlots = privateClients.empty() ? 0 : ToWholeNumber16(privateClients);
    cache_.ServerHostName = gateway_.RconQuery("sv_hostname");
    gameType_ = gameType;
    TakeRotation(gateway_.RconQuery("sv_maprotation"));
}

void ServerInfo::TakeRotation(const std::string& rotation) {
    cache_.RotationKnown = !IsBlank(rotation);
    if (cache_.RotationKnown) {
        cache_.RotationList = ParseRotation(rotation, gameType_);
    }
}

void ServerInfo::RefreshRotation() {
    try {
        const std::uint64_t answersBefore = gateway_.Answers();
        const std::string rotation = gateway_.RconQuery("sv_maprotation");
        // If the answer count did not change, no reply arrived and the old list stays.
        if (gateway_.Answers() != answersBefore) {
            TakeRotation(rotation);
        }
    } catch (...) {
        ReportRotationError(CurrentError());
    }
}

void ServerInfo::RefreshMapName() {
    try {
        const std::string currentMap = Lower(gateway_.RconQuery("mapname"));
        if (!currentMap.empty()) {
            cache_.CurrentMapName = currentMap;
        }
        if (cache_.RotationKnown && cache_.RotationList.size() >= 2) {
            for (std::size_t i = 0; i < cache_.RotationList.size(); ++i) {
                const std::string& entry = cache_.RotationList[i];
                // The last match wins.
                if (!entry.empty() && MapOf(Lower(entry)) == currentMap) {
                    cache_.CurrentMapIndex = static_cast<std::int16_t>(i);
                }
            }
        }
    } catch (...) {
        ReportRotationError(CurrentError());
    }
}

void ServerInfo::ReportRotationError(const BotError& error) {
    if (error.number() == kErrOutOfRange) {
        display_("> Error while reading map rotation. (" + std::to_string(error.number()) + ")");
        cache_.RotationKnown = false;
    } else {
        display_("> Error while updating cvar cache.");
    }
}

}  // namespace quorvane
