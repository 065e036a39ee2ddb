#pragma once
// The SFTP host keys met so far, in OpenSSH's known-hosts format: one record per line, "name type
// key", where name is the host for port 22 and "[host]:port" for any other port, so two SSH
// servers of one machine keep records of their own. Hashed names (|1|salt|hash) are matched too.

#include <string>

namespace quorvane {

enum class HostKeyMatch {
    Known,    // a record of the host holds this very key
    Unknown,  // no record of the host
    Changed,  // the host's records hold other keys, of this type or another
};

// The record's name for host (without brackets) and port.
std::string KnownHostName(const std::string& host, int port);

// key is the key's wire form: its type name, then the type's numbers.
HostKeyMatch CheckKnownHost(const std::string& path, const std::string& name,
                            const std::string& key);

// Appends a record for name; false when the file cannot be written.
bool AddKnownHost(const std::string& path, const std::string& name, const std::string& key);

// The type name at the start of a key's wire form ("ssh-ed25519"), or empty.
std::string KeyTypeOf(const std::string& key);

}  // namespace quorvane
