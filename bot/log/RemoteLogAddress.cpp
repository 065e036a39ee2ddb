/*
 * Splits a log address into scheme, user part and host. It builds one form without the password
 * for messages and one for the transfer library, in which the user and password are escaped again.
 * SchemeOf accepts only a known scheme before "://", ignoring ASCII case, and tells where the rest
 * starts; any other text is no address. ParseRemoteLogAddress ends the user part at the last @ of
 * the authority, or at an @ past a / ? or # when the authority looks like user:password.
 */
#include "bot/log/RemoteLogAddress.h"

#include <array>
#include <utility>

namespace quorvane {
namespace {

constexpr std::array<std::pair<const char*, RemoteProtocol>, 5> kSchemes{{
    {"ftp", RemoteProtocol::Ftp},
    {"ftps", RemoteProtocol::Ftps},
    {"sftp", RemoteProtocol::Sftp},
    {"http", RemoteProtocol::Http},
    {"https", RemoteProtocol::Https},
}};

char ToLowerAscii(char c) {
    // Setting bit 0x20 maps 'A'..'Z' onto 'a'..'z'. Every other byte, non-ASCII included, passes
    // unchanged.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c;
}

std::optional<RemoteProtocol> SchemeOf(const std::string& text, std::size_t& restStart) {
    const std::size_t separator = text.find("://");
    if (separator == std::string::npos) {
        return std::nullopt;
    }
    std::string scheme;
    for (std::size_t i = 0; i < separator; ++i) {
        scheme += ToLowerAscii(text[i]);
    }
    // restStart is set only on a match, just past "://".
    for (const auto& [name, protocol] : kSchemes) {
        if (scheme == name) {
            restStart = separator + 3;
            return protocol;
        }
    }
    return std::nullopt;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = ToLowerAscii(c);
    return (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
}

std::string PercentDecoded(const std::string& text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A % without two hex digits after it is kept as written: "50%" and "%zz" stay, while
        // "%40" becomes @.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// Unreserved characters stay, everything else is escaped, so a password with @, : or / in it
// reaches the host as written.
std::string PercentEncoded(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        // The unsigned byte keeps both indexes in 0..15 for bytes above 127; for example, 0xE9
        // becomes %E9.
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

// "user:pass" rather than "host:port": a colon followed by anything but a port number.
bool LooksLikeUserAndPassword(const std::string& authority) {
    const std::size_t colon = authority.find(':');
    // An authority starting with [ is an IPv6 host, whose colons are no user part. "bob:secret"
    // and "bob:" count as a user and password; "host:2121" does not.
    if (authority.empty() || authority[0] == '[' || colon == std::string::npos) {
        return false;
    }
    const std::string after = authority.substr(colon + 1);
    return after.empty() || after.find_first_not_of("0123456789") != std::string::npos;
}

}  // namespace

bool IsRemoteLog(const std::string& text) {
    std::size_t restStart = 0;
    return SchemeOf(text, restStart).has_value();
}

std::optional<RemoteLogAddress> ParseRemoteLogAddress(const std::string& text) {
    std::size_t restStart = 0;
    const std::optional<RemoteProtocol> protocol = SchemeOf(text, restStart);
    if (!protocol) {
        return std::nullopt;
    }
    RemoteLogAddress address;
    address.protocol = *protocol;
    // The authority ends at the first / ? or # after "://", or at the text's end.
    std::size_t authorityEnd = std::min(text.find_first_of("/?#", restStart), text.size());
    // The user part ends at the last @ of the authority: an unencoded @ in a password is common.
    std::size_t at = text.rfind('@', authorityEnd - 1);
    if ((at == std::string::npos || at < restStart) &&
        LooksLikeUserAndPassword(text.substr(restStart, authorityEnd - restStart))) {
        // A password with an unencoded / ? or # in it: the user part runs on to the @ before the
        // host, so the password is neither shown nor taken for the host.
        const std::size_t firstAt = text.find('@', authorityEnd);
        if (firstAt != std::string::npos) {
            authorityEnd = std::min(text.find_first_of("/?#", firstAt), text.size());
            at = text.rfind('@', authorityEnd - 1);
        }
    }
    std::size_t hostStart = restStart;
    std::string shownUser;
    std::string transferUser;
    if (at != std::string::npos && at >= restStart) {
        const std::string userInfo = text.substr(restStart, at - restStart);
        const std::size_t colon = userInfo.find(':');
        // The shown user keeps the user as written and drops the password.
        shownUser = userInfo.substr(0, colon) + "@";
        // Decoding before encoding escapes the user once, however it was written: "a%40b" and
        // "a@b" both go as "a%40b".
        transferUser = PercentEncoded(PercentDecoded(userInfo.substr(0, colon)));
        if (colon != std::string::npos) {
            address.password = PercentDecoded(userInfo.substr(colon + 1));
            transferUser += ":" + PercentEncoded(address.password);
        }
        transferUser += "@";
        hostStart = at + 1;
    }
    address.host = text.substr(hostStart, authorityEnd - hostStart);
    address.shown = text.substr(0, restStart) + shownUser + text.substr(hostStart);
    std::string scheme;
    for (std::size_t i = 0; i < restStart; ++i) {
        scheme += ToLowerAscii(text[i]);
    }
    if (*protocol == RemoteProtocol::Ftps) {
        scheme = "ftp://";
    }
    address.transferUrl = scheme + transferUser + text.substr(hostStart);
    return address;
}

std::string ShownLogPath(const std::string& text) {
    const std::optional<RemoteLogAddress> address = ParseRemoteLogAddress(text);
    // A text that is no address is returned as it is.
    return address ? address->shown : text;
}

}  // namespace quorvane
