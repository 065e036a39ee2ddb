/*
 * Fills message templates with live values and strips colour codes. ReplaceEach makes one
 * left-to-right pass for ExpandVariables. ReplaceAll searches again from the start after each
 * replacement, for StripColourCodes. NextRotationEntry reads the rotation from ServerInfoCache and
 * falls back to the "unknown" defaults of NextMap.
 */
#include "bot/rcon/MessageVariables.h"

#include "Version.h"
#include "bot/core/RegionalFormat.h"
#include "bot/core/ServerInfoCache.h"

namespace quorvane {
namespace {

// Replaces each occurrence once, left to right, so an inserted value is not searched again by
// the same step (a name holding %n stays as it is).
std::string ReplaceEach(const std::string& text, const std::string& what, const std::string& with) {
    std::string result;
    std::size_t from = 0;
    std::size_t at;
    // what must not be empty: find would return from each time, and from would never advance.
    while ((at = text.find(what, from)) != std::string::npos) {
        result.append(text, from, at - from);
        result += with;
        from = at + what.size();
    }
    result.append(text, from, std::string::npos);
    return result;
}

}  // namespace

NextMap NextRotationEntry(const ServerInfoCache& info) {
    NextMap next;
    if (!info.RotationKnown || info.RotationList.empty()) {
        return next;
    }
    const std::size_t count = info.RotationList.size();
    const long current = info.CurrentMapIndex;
    // The last entry wraps to the first: with four entries and CurrentMapIndex 3 the next is entry
    // 0, while index 1 gives entry 2.
    const std::size_t index =
        current == static_cast<long>(count) - 1 ? 0 : static_cast<std::size_t>(current + 1);
    // A negative index, or one at or beyond the end of the list, leaves both fields "unknown".
    if (current < 0 || index >= count) {
        return next;
    }
    const std::string& entry = info.RotationList[index];
    const std::size_t space = entry.find(' ');
    if (space == std::string::npos) {
        return next;
    }
    // The entry is read as game type, space, map. Anything after a second space is left out, so
    // "dm mp_carentan x" gives dm and mp_carentan. Without a second space the map runs to the end
    // of the entry.
    const std::size_t mapEnd = entry.find(' ', space + 1);
    next.gameType = entry.substr(0, space);
    next.map = entry.substr(space + 1, mapEnd == std::string::npos ? mapEnd : mapEnd - space - 1);
    return next;
}

std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
    std::size_t at;
    while (!what.empty() && (at = text.find(what)) != std::string::npos) {
        text.replace(at, what.size(), with);
    }
    return text;
}

std::string ExpandVariables(const std::string& templ, const PlayerRef& player,
                            const ServerInfoCache& serverInfo) {
    const NextMap next = NextRotationEntry(serverInfo);
    std::string text = ReplaceEach(templ, "%n", player.name);
    text = ReplaceEach(text, "%s", serverInfo.ServerHostName);
    text = ReplaceEach(text, "%t", TimeOfDayText());
    text = ReplaceEach(text, "%d", ShortDateText());
    text = ReplaceEach(text, "%v", kVersionText);
    text = ReplaceEach(text, "%m", next.map);
    text = ReplaceEach(text, "%g", next.gameType);
    return text;
}

std::string StripColourCodes(std::string text) {
    for (const char* code : {"^1", "^2", "^3", "^4", "^5", "^6", "^7", "^8", "^9", "^0"}) {
        text = ReplaceAll(std::move(text), code, "");
    }
    return ReplaceAll(std::move(text), "\"", "");
}

}  // namespace quorvane
