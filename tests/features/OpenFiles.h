#pragma once
// How many of this process's open file handles lead to a file, for tests that a failed read
// leaves nothing open. Read from /proc/self/fd, so known on Linux only.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace quorvane::test {

// The number of open handles to the file at path, or nothing where the system does not tell.
inline std::optional<int> OpenHandlesTo(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path handles("/proc/self/fd");
    if (!fs::is_directory(handles, error)) {
        return std::nullopt;
    }
    const fs::path file = fs::weakly_canonical(path, error);
    int count = 0;
    for (const auto& handle : fs::directory_iterator(handles, error)) {
        std::error_code unreadable;
        const fs::path target = fs::read_symlink(handle.path(), unreadable);
        if (!unreadable && target == file) {
            ++count;
        }
    }
    return count;
}

}  // namespace quorvane::test
