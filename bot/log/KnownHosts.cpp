/*
 * Reads and appends OpenSSH known-hosts records with plain file streams. CheckKnownHost walks
 * every line, matches each comma-separated name plainly (ignoring ASCII case) or by HMAC-SHA1 for
 * hashed names, then compares the decoded key and its type. AddKnownHost writes one record with a
 * plain name. KeyTypeOf reads the type from the length-prefixed start of the key's wire form.
 */
#include "bot/log/KnownHosts.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <fstream>
#include <sstream>
#include <vector>

namespace quorvane {
namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    // getline drops a trailing empty piece: "a,b," gives two parts, while ",a" gives an empty
    // first part.
    while (std::getline(stream, part, separator)) {
        parts.push_back(part);
    }
    return parts;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c | 0x20);
        }
    }
    return text;
}

// One name of a record's comma-separated list: plain, or hashed as |1|salt|hash (base64).
bool NameMatches(const std::string& pattern, const std::string& name) {
    if (pattern.rfind("|1|", 0) == 0) {
        const std::vector<std::string> parts = Split(pattern.substr(3), '|');
        if (parts.size() != 2) {
            return false;
        }
        // The decoded salt is the HMAC key and the name is the message; the result is compared
        // with the decoded last part.
        const QByteArray salt = QByteArray::fromBase64(QByteArray::fromStdString(parts[0]));
        const QByteArray hash = QMessageAuthenticationCode::hash(QByteArray::fromStdString(name),
                                                                 salt, QCryptographicHash::Sha1);
        return hash == QByteArray::fromBase64(QByteArray::fromStdString(parts[1]));
    }
    return Lower(pattern) == Lower(name);
}

}  // namespace

std::string KnownHostName(const std::string& host, int port) {
    // For example, host alpha on port 2222 gives "[alpha]:2222", while port 22 gives "alpha".
    return port == 22 ? host : "[" + host + "]:" + std::to_string(port);
}

HostKeyMatch CheckKnownHost(const std::string& path, const std::string& name,
                            const std::string& key) {
    // A file that cannot be opened yields no lines, so the result is Unknown.
    std::ifstream file(path, std::ios::binary);
    HostKeyMatch match = HostKeyMatch::Unknown;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string names;
        std::string type;
        std::string encoded;
        // Comments, and the @cert-authority and @revoked markers this reader does not use.
        if (!(fields >> names >> type >> encoded) || names[0] == '#' || names[0] == '@') {
            continue;
        }
        bool forHost = false;
        for (const std::string& pattern : Split(names, ',')) {
            forHost = forHost || NameMatches(pattern, name);
        }
        if (!forHost) {
            continue;
        }
        const QByteArray recorded = QByteArray::fromBase64(QByteArray::fromStdString(encoded));
        // A matching record returns at once; a host record with another key or type only marks
        // Changed, so a later matching record still wins.
        if (recorded.toStdString() == key && type == KeyTypeOf(key)) {
            return HostKeyMatch::Known;
        }
        match = HostKeyMatch::Changed;
    }
    return match;
}

bool AddKnownHost(const std::string& path, const std::string& name, const std::string& key) {
    std::ofstream file(path, std::ios::binary | std::ios::app);
    file << name << ' ' << KeyTypeOf(key) << ' '
         << QByteArray::fromStdString(key).toBase64().toStdString() << '\n';
    return static_cast<bool>(file.flush());
}

std::string KeyTypeOf(const std::string& key) {
    if (key.size() < 4) {
        return {};
    }
    const auto byte = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(key[i]));
    };
    // Big-endian 32-bit length: bytes 00 00 00 0B give 11, the length of "ssh-ed25519".
    const std::uint32_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    if (length > key.size() - 4) {
        return {};
    }
    return key.substr(4, length);
}

}  // namespace quorvane
