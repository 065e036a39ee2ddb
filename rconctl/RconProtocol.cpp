/*
 * Turns the rcon protocol's rules into pure functions over strings. Requests and end-marker
 * queries are built byte by byte, replies lose their headers and are compared whole against the
 * refusal phrases, end-marker answers are scanned as info strings, and status answers are split
 * into player lines. RequestAllowance is the one piece with state: a count of requests that Take
 * drains by whole periods of the time the caller passes in.
 */
#include "rconctl/RconProtocol.h"

#include <algorithm>

namespace varnholt {

namespace {

// Folds only ASCII A to Z; every other byte, including those above 0x7F, passes unchanged, so no
// locale can change the comparison.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the reply is exactly the phrase (given in lower case; letter case ignored) and a line
// end, as the server prints a refusal. A reply without the line end is taken too.
bool IsWholeReply(std::string_view reply, std::string_view lowerPhrase) {
    // Only one line end is dropped: a reply with two trailing line feeds keeps one and so fails
    // the comparison.
    if (reply.ends_with('\n')) {
        reply.remove_suffix(1);
        if (reply.ends_with('\r')) {
            reply.remove_suffix(1);
        }
    }
    // The four-iterator std::equal also demands equal lengths, so neither a prefix of the phrase
    // nor the phrase inside a longer reply matches.
    return std::equal(reply.begin(), reply.end(), lowerPhrase.begin(), lowerPhrase.end(),
                      [](char c, char p) { return Lower(c) == p; });
}

}  // namespace

std::string BuildRequest(std::string_view password, std::string_view command) {
    std::string request;
    // The exact final size: 4 header bytes, "rcon " (5), password, space, command, CR LF.
    request.reserve(4 + 5 + password.size() + 1 + command.size() + 2);
    request.append("\xFF\xFF\xFF\xFF", 4);
    request.append("rcon ");
    request.append(password);
    request.push_back(' ');
    request.append(command);
    request.append("\r\n");
    return request;
}

std::string StripReplyHeaders(std::string_view datagram) {
    std::string text;
    text.reserve(datagram.size());
    std::size_t from = 0;
    // Each match is skipped whole and the search resumes after it, so bytes that come together
    // once a header is removed are not matched again.
    for (std::size_t at; (at = datagram.find(kReplyHeader, from)) != std::string_view::npos;) {
        text.append(datagram.substr(from, at - from));
        from = at + kReplyHeader.size();
    }
    text.append(datagram.substr(from));
    return text;
}

bool IsBadPassword(std::string_view reply) {
    return IsWholeReply(reply, "bad rconpassword.") || IsWholeReply(reply, "invalid password.");
}

bool IsNoPassword(std::string_view reply) {
    return IsWholeReply(reply, "no rconpassword set on the server.") ||
           IsWholeReply(reply, "the server must set 'rcon_password' for clients to use 'rcon'.");
}

std::string BuildEndMarkerQuery(std::string_view challenge) {
    std::string query(
        "\xFF\xFF\xFF\xFF"
        "getinfo ");
    query.append(challenge);
    return query;
}

bool IsEndMarker(std::string_view datagram, std::string_view challenge) {
    constexpr std::string_view kPrefix{
        "\xFF\xFF\xFF\xFF"
        "infoResponse\n"};
    if (!datagram.starts_with(kPrefix)) {
        return false;
    }
    // An info string: \key\value\key\value..., keys and values free of backslashes.
    std::string_view info = datagram.substr(kPrefix.size());
    while (info.starts_with('\\')) {
        info.remove_prefix(1);
        const std::size_t keyEnd = info.find('\\');
        // A key with no closing backslash ends the scan without a marker.
        if (keyEnd == std::string_view::npos) {
            return false;
        }
        const std::string_view key = info.substr(0, keyEnd);
        info.remove_prefix(keyEnd + 1);
        // The value ends at the next backslash or line feed, whichever is first; if neither
        // occurs, npos is the minimum and substr takes the rest.
        const std::size_t valueEnd = std::min(info.find('\\'), info.find('\n'));
        const std::string_view value = info.substr(0, valueEnd);
        // Only the first "challenge" key decides; after a value that ended at a line feed, the
        // loop stops, so keys past it are never read.
        if (key == "challenge") {
            return value == challenge;
        }
        info.remove_prefix(value.size());
    }
    return false;
}

bool RequestAllowance::Take(Clock::time_point now) {
    if (used_ > 0) {
        // Whole periods since last_. Example: used_ 10, now 2.5 s after last_: regained 2, used_
        // 8, last_ moves 2 s, keeping the half period for the next call.
        const auto regained = (now - last_) / kAllowancePeriod;
        // A clock reading earlier than last_ also empties the bucket.
        if (regained >= used_ || now < last_) {
            used_ = 0;
            last_ = now;
        } else {
            used_ -= static_cast<int>(regained);
            last_ += regained * kAllowancePeriod;
        }
    } else {
        last_ = now;
    }
    // A full bucket refuses and does not count the request.
    if (used_ >= kAllowanceBurst) {
        return false;
    }
    ++used_;
    return true;
}

std::int32_t SelectTimeOut(std::int32_t requested) {
    // Example: 50 gives 1500, 5000 stays 5000, 5001 gives 1500.
    return (requested < 100 || requested > 5000) ? kDefaultTimeOutMs : requested;
}

bool EndsStatusAnswer(std::string_view datagramText) {
    const std::size_t first = datagramText.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return false;
    }
    const std::size_t last = datagramText.find_last_not_of(' ');
    const std::string_view trimmed = datagramText.substr(first, last - first + 1);
    // Example: "  x\n\n  " trims to "x\n\n" and ends the answer; "x\n \n" does not, as a space
    // stands between the feeds.
    return trimmed.size() >= 2 && trimmed.substr(trimmed.size() - 2) == "\n\n";
}

std::vector<nPlayerStruct> ParseStatus(std::string_view answer) {
    std::vector<std::string> lines;
    const int count = splitLimited(answer, "\n", lines, kStatusLineLimit);
    std::vector<nPlayerStruct> players;
    // The loop takes count as the number of lines filled, counted from 1, and skips the three
    // heading lines.
    for (int i = 4; i <= count; ++i) {
        players.push_back(parsePlayerLine(lines[static_cast<std::size_t>(i - 1)]));
    }
    return players;
}

}  // namespace varnholt
