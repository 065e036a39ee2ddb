#pragma once
// The tests that --check and --setup make of a value against the real world: the log readable by
// this user, the server's address known, one rcon round trip answered. Each answers in an admin's
// words; an empty answer means the value is good.

#include <string>

namespace quorvane {

// A local log: the file opens for reading by this user. A remote log: its host has the file (a
// host that cannot be reached now is not refused). The reason in the system's words otherwise.
std::string LogProblem(const std::string& logfile, const std::string& settingsFolder);

// The address is an IP address or a name the resolver knows.
std::string AddressProblem(const std::string& address);

// 1 to 65535.
std::string PortProblem(const std::string& port);

// The outcome of one rcon round trip.
struct RconAnswer {
    bool answered = false;
    // Set when the server did not answer as it should: refused password, silence, failure.
    std::string problem;
    // Whether the problem is the password (the server answered and refused it).
    bool badPassword = false;
    // The server's name when it answered.
    std::string hostName;
};

// Asks the server for sv_hostname through the rcon control, without a window.
RconAnswer AskServer(const std::string& address, int port, const std::string& password);

}  // namespace quorvane
