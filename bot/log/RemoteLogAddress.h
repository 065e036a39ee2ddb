#pragma once
// A game server's log on another machine: cod_logfile given as an ftp://, ftps:// (explicit TLS),
// sftp://, http:// or https:// address, with the user and password in it as usual. Anything else
// is a path on this machine. The password never leaves this type except towards the transfer.

#include <optional>
#include <string>

namespace quorvane {

enum class RemoteProtocol { Ftp, Ftps, Sftp, Http, Https };

struct RemoteLogAddress {
    RemoteProtocol protocol = RemoteProtocol::Ftp;
    // The address as the transfer library reads it: ftps:// names implicit TLS there, so an
    // explicit-TLS address goes as ftp:// with TLS demanded.
    std::string transferUrl;
    // The address without its password, for every message.
    std::string shown;
    // Host and port as written, for messages about the host.
    std::string host;
    // Percent-decoding applied; empty when the address holds none.
    std::string password;
};

// True when text begins with one of the schemes above (letter case ignored).
bool IsRemoteLog(const std::string& text);

// The parts of a remote address; nothing for a path.
std::optional<RemoteLogAddress> ParseRemoteLogAddress(const std::string& text);

// cod_logfile as a message may show it: a path unchanged, an address without its password.
std::string ShownLogPath(const std::string& text);

}  // namespace quorvane
