#pragma once
// Whole-file reads and writes of bytes for tests.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace quorvane::test {

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// settings.txt as the bot itself writes it: private to its owner (it holds the rcon password), so
// the start has nothing to say about its mode.
inline void WriteSettingsFile(const std::string& path, const std::string& bytes) {
    WriteBytes(path, bytes);
    std::filesystem::permissions(
        path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

inline void AppendBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << bytes;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace quorvane::test
