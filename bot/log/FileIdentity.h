#pragma once
// Which file a path names at this moment, as the file system tells files apart (device and file
// number). Log rotation puts a new file at the same path; its identity differs from the old one's
// even when its size does not give it away.

#include <cstdint>
#include <string>
#include <system_error>

namespace quorvane {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool known = false;  // false when the file system could not tell (no file, no access)

    bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const std::string& path);

// True when both identities are known and name different files.
inline bool DifferentFiles(const FileIdentity& a, const FileIdentity& b) {
    return a.known && b.known && a != b;
}

// A file's size and identity, from one question to the file system: an idle poll of the log asks
// nothing else.
struct FileStatus {
    std::int64_t size = 0;
    FileIdentity identity;
    // Set when the path names no regular file: it is missing, out of reach, or a folder.
    std::error_code error;
};

FileStatus StatusOf(const std::string& path);

}  // namespace quorvane
