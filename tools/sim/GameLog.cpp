#include "tools/sim/GameLog.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace quorvane::sim {
namespace fs = std::filesystem;

GameLog::GameLog(std::string path) : path_(std::move(path)) {
    std::ofstream out(fs::path(path_), std::ios::binary | std::ios::app);
    if (!out) {
        throw std::runtime_error("cannot open the log " + path_);
    }
}

std::string GameLog::TimeStamp(std::int64_t levelMs) {
    const std::int64_t seconds = levelMs < 0 ? 0 : levelMs / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%3lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

std::string GameLog::Write(std::int64_t levelMs, const std::string& event) {
    const std::string line = TimeStamp(levelMs) + " " + event + "\n";
    std::ofstream out(fs::path(path_), std::ios::binary | std::ios::app);
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write the log " + path_);
    }
    return line;
}

void GameLog::Truncate() {
    std::error_code error;
    fs::resize_file(fs::path(path_), 0, error);
    if (error) {
        throw std::runtime_error("cannot truncate the log " + path_ + ": " + error.message());
    }
    ++generation_;
}

std::string GameLog::Rotate() {
    std::string old;
    for (int n = 1;; ++n) {
        old = path_ + "." + std::to_string(n);
        if (!fs::exists(fs::path(old))) {
            break;
        }
    }
    std::error_code error;
    fs::create_hard_link(fs::path(path_), fs::path(old), error);
    if (error) {
        // No hard links here: the path is missing for a moment.
        fs::rename(fs::path(path_), fs::path(old));
    }
    ReplaceWithEmptyFile();
    ++generation_;
    return old;
}

void GameLog::StartAnew() {
    ReplaceWithEmptyFile();
    ++generation_;
}

void GameLog::ReplaceWithEmptyFile() {
    // Made beside the log and renamed over it, so the path names the old file until the new one
    // takes its place; the new file is another file even where a removed file's number is reused.
    const fs::path fresh(path_ + ".new");
    {
        std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
        if (!out) {
            throw std::runtime_error("cannot create " + fresh.string());
        }
    }
    fs::rename(fresh, fs::path(path_));
}

}  // namespace quorvane::sim
