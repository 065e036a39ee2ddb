#pragma once
// Log lines of exact sizes for tests of the log tailer, local and remote.

#include <cstddef>
#include <string>

namespace quorvane::test {

// A say line whose message tells which one it is, padded to exactly `size` bytes with its LF.
inline std::string SayLine(const std::string& message, std::size_t size = 0) {
    std::string line = "  1:05 say;123;2;Bob;" + message;
    if (size > line.size() + 1) {
        line += std::string(size - line.size() - 1, '.');
    }
    return line + "\n";
}

// Lines of filler that the parser reads without acting on them, `size` bytes in all.
inline std::string Filler(std::size_t size) {
    std::string text;
    while (text.size() < size) {
        text += "  0:01 ------------------------------------------------------------\n";
    }
    text.resize(size - 1);
    return text + "\n";
}

}  // namespace quorvane::test
