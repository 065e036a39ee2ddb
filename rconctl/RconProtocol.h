#pragma once
// The rcon datagrams and their rules as pure functions: the request bytes, the
// reply header, the refusals, the end marker of a reply, the server's allowance of requests, the
// time-out rule, the end of a status answer and its player lines. The control Varnholt applies them
// to its sockets; tests and the fuzzer call them directly.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rconctl/basParsers.h"

namespace varnholt {

// The three reply words: results of sendRcon and codes of the Error event.
inline constexpr std::string_view kRconTimeout = "RCON_TIMEOUT";
inline constexpr std::string_view kRconError = "RCON_ERROR";
inline constexpr std::string_view kRconBadPass = "RCON_BADPASS";
// The server has no rcon password set, so it runs no rcon command at all.
inline constexpr std::string_view kRconNoPass = "RCON_NOPASS";
// No reply came, and the likely cause is the server's limit on rcon requests (a Quake 3 engine
// drops requests beyond a burst of about ten, then one a second, from one address).
inline constexpr std::string_view kRconLimited = "RCON_LIMITED";

// 0xFF 0xFF 0xFF 0xFF "print" LF, the ten bytes that open every reply datagram.
inline constexpr std::string_view kReplyHeader{
    "\xFF\xFF\xFF\xFF"
    "print\n",
    10};

inline constexpr std::int32_t kDefaultTimeOutMs = 1500;
// However the timers fare, a sendRcon wait ends at the first chance after this long.
inline constexpr std::chrono::milliseconds kWaitCap{5000};
// A reply whose end the server does not mark is read until no datagram of it has come for this
// long.
inline constexpr std::chrono::milliseconds kQuietGap{40};
// The engine's limit on requests from one address, as this side counts its own: a burst of this
// many, then one more each kAllowancePeriod.
inline constexpr int kAllowanceBurst = 10;
inline constexpr std::chrono::milliseconds kAllowancePeriod{1000};
// Lines of a status answer looked at; the first three are headings.
inline constexpr int kStatusLineLimit = 250;

// 0xFF x4, "rcon", space, password, space, command, CR LF; nothing escaped or quoted.
std::string BuildRequest(std::string_view password, std::string_view command);

// The datagram with every occurrence of kReplyHeader removed, wherever it stands (one pass, left
// to right, exact match).
std::string StripReplyHeaders(std::string_view datagram);

// Whether a whole reply is the server's refusal of the password: "Bad rconpassword." (Call of Duty,
// United Offensive) or "Invalid password." (Call of Duty 2), in any letter case, followed by a
// line end. The phrase inside a longer reply (a player's name in a status table, a chat line, a
// variable's value) is an ordinary reply.
bool IsBadPassword(std::string_view reply);
// Whether a whole reply says the server has no rcon password set: "No rconpassword set on the
// server." or "The server must set 'rcon_password' for clients to use 'rcon'." (Call of Duty 2),
// followed by a line end, compared as IsBadPassword does.
bool IsNoPassword(std::string_view reply);

// The out-of-band query that marks the end of a reply: 0xFF x4 "getinfo " and the challenge. The
// server answers the datagrams of one request before it reads the next, so the answer to this
// query, sent right behind a command, comes after the command's last reply datagram.
std::string BuildEndMarkerQuery(std::string_view challenge);
// Whether a datagram is the server's answer to that query: 0xFF x4 "infoResponse" and a line feed,
// then an info string whose "challenge" key holds `challenge`. Answers without it (an earlier
// query's, or a server that does not echo the challenge) are not.
bool IsEndMarker(std::string_view datagram, std::string_view challenge);

// The engine's allowance of requests per address, counted for our own requests: a bucket of
// kAllowanceBurst that loses one request every kAllowancePeriod. A request sent while it is full
// is most likely dropped unanswered.
class RequestAllowance {
  public:
    using Clock = std::chrono::steady_clock;
    // Counts one request sent at `now`; false when the bucket was already full.
    bool Take(Clock::time_point now);
    void Reset() { used_ = 0; }

  private:
    int used_ = 0;
    Clock::time_point last_{};
};

// The time-out rule of sendRcon and getStatus: below 100 or above 5000 gives 1500 ms, otherwise
// the value itself (both bounds inclusive).
std::int32_t SelectTimeOut(std::int32_t requested);

// Whether one status datagram's text (header removed) ends the answer: trimmed of spaces, it ends
// in two line feeds.
bool EndsStatusAnswer(std::string_view datagramText);

// The players of a complete status answer (its two closing line feeds already dropped): lines 4 to
// the 250th, one record each.
std::vector<nPlayerStruct> ParseStatus(std::string_view answer);

}  // namespace varnholt
