#include "bot/log/LogTailer.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "bot/core/BotError.h"
#include "bot/core/CoreSwitches.h"
#include "bot/core/LoadedSettings.h"
#include "bot/core/TextFiles.h"
#include "bot/log/ReadLimits.h"
#include "bot/log/RemoteLog.h"
#include "bot/log/RemoteLogAddress.h"

namespace quorvane {

LogTailer::LogTailer(std::function<void(const std::string&)> display, CoreSwitches& switches,
                     const LoadedSettings& loaded)
    : display_(std::move(display)), switches_(switches), loaded_(loaded) {}

LogTailer::~LogTailer() = default;

void LogTailer::SetProgramFolder(const std::string& folder) {
    SetFolders(folder, folder);
}

void LogTailer::SetFolders(const std::string& settingsFolder, const std::string& stateFolder) {
    programFolder_ = settingsFolder;
    stateFolder_ = stateFolder;
    if (remote_) {
        remote_->SetFiles(stateFolder_ + "sftp_known_hosts", programFolder_ + "sftp_key");
    }
}

bool LogTailer::IsRemote() const {
    return IsRemoteLog(loaded_.cod_logfile);
}

RemoteLog& LogTailer::Remote() {
    if (!remote_) {
        remote_ = std::make_unique<RemoteLog>(display_);
        remote_->OnAnswerReady = onRemoteAnswer_;
        remote_->SetFiles(stateFolder_ + "sftp_known_hosts", programFolder_ + "sftp_key");
    }
    return *remote_;
}

LogPresence LogTailer::CheckLog() {
    if (IsRemote()) {
        return Remote().Check(loaded_.cod_logfile);
    }
    return FileExists(loaded_.cod_logfile) ? LogPresence::Present : LogPresence::Missing;
}

void LogTailer::StartAtEnd() {
    if (!IsRemote()) {
        StartAt(GetFileSize());
        return;
    }
    currentSize_ = 0;
    previousSize_ = 0;
    partialLine_.clear();
    fetched_.clear();
    skipToLineEnd_ = false;
    Remote().Start(loaded_.cod_logfile);
}

std::string LogTailer::ReadProblem() const {
    if (IsRemote()) {
        return {};
    }
    errno = 0;
    std::ifstream file(std::filesystem::path(loaded_.cod_logfile), std::ios::binary);
    if (file) {
        return {};
    }
    const std::error_code reason(errno, std::generic_category());
    return reason.message() + " (" + NumberAndDescription(BotError::FromFileError(reason)) + ")";
}

void LogTailer::ExplainLogError(const BotError& error) {
    // The code alone does not say which file or why: the system's reason does.
    std::string reason = ReadProblem();
    if (reason.empty()) {
        reason = error.description();
    }
    display_("> The log " + loaded_.cod_logfile + " cannot be read: " + reason);
}

std::int64_t LogTailer::GetFileSize() {
    return MeasureFile().size;
}

FileStatus LogTailer::MeasureFile() {
    try {
        FileStatus status = StatusOf(loaded_.cod_logfile);
        if (status.error) {
            throw BotError::FromFileError(status.error);
        }
        return status;
    } catch (...) {
        const BotError error = CurrentError();
        display_("> GetFileSize got an error: " + NumberAndDescription(error));
        ExplainLogError(error);
        switches_.FatalError = true;
        return {};
    }
}

std::string LogTailer::ReadFile(std::int64_t offset, std::int64_t length) {
    try {
        errno = 0;
        std::ifstream file(std::filesystem::path(loaded_.cod_logfile), std::ios::binary);
        if (!file) {
            // The stream keeps no reason of its own; the system's is in errno.
            throw BotError::FromFileError(std::error_code(errno, std::generic_category()));
        }
        std::string text(static_cast<std::size_t>(length), '\0');
        file.seekg(offset);
        file.read(text.data(), length);
        // A file cut short since its size was taken gives what it still holds; the next poll sees
        // it smaller and starts again from its beginning.
        text.resize(static_cast<std::size_t>(file.gcount()));
        return text;
    } catch (...) {
        const BotError error = CurrentError();
        display_("> ReadFile caught an error: " + NumberAndDescription(error));
        ExplainLogError(error);
        switches_.FatalError = true;
        return {};
    }
}

bool LogTailer::NewLogEvent() {
    if (IsRemote()) {
        return RemoteLogEvent(true);
    }
    previousSize_ = currentSize_;
    // Size and identity from one look at the file: an idle poll costs one question.
    const FileStatus status = MeasureFile();
    currentSize_ = status.size;
    const FileIdentity& identity = status.identity;
    const bool replaced = DifferentFiles(identity, identity_);
    if (identity.known) {
        identity_ = identity;
    }
    if (replaced || currentSize_ < previousSize_) {
        // Truncated or replaced: what the file holds now is new and starts with a whole line, and a
        // kept line piece belonged to the old file.
        partialLine_.clear();
        skipToLineEnd_ = false;
        readFrom_ = 0;
        tail_.clear();
        currentSize_ = std::min(currentSize_, kLogReadStep);
        return currentSize_ > 0;
    }
    if (currentSize_ > previousSize_) {
        readFrom_ = previousSize_;
        // A big growth is read in steps, one per poll: the next poll finds the rest.
        currentSize_ = std::min(currentSize_, readFrom_ + kLogReadStep);
        return true;
    }
    return false;
}

bool LogTailer::RemoteAnswerEvent() {
    return IsRemote() && remote_ && RemoteLogEvent(false);
}

void LogTailer::SetOnRemoteAnswer(std::function<void()> onAnswer) {
    onRemoteAnswer_ = std::move(onAnswer);
    if (remote_) {
        remote_->OnAnswerReady = onRemoteAnswer_;
    }
}

bool LogTailer::RemoteLogEvent(bool poll) {
    previousSize_ = currentSize_;
    std::optional<RemoteLog::Chunk> chunk = poll ? Remote().Poll() : Remote().TakeAnswer();
    if (!chunk) {
        return false;
    }
    currentSize_ = chunk->size;
    if (chunk->started || chunk->fromStart) {
        // As for a file here: a new start, or a new file that starts with a whole line.
        partialLine_.clear();
        skipToLineEnd_ = chunk->midLine;
    }
    fetched_ = std::move(chunk->bytes);
    return !fetched_.empty();
}

std::string LogTailer::ReadLocalBytes() {
    const std::int64_t overlapStart = readFrom_ - static_cast<std::int64_t>(tail_.size());
    std::string bytes = ReadFile(overlapStart, currentSize_ - overlapStart);
    if (bytes.size() < tail_.size()) {
        // Failed, or cut short since its size was taken: the next poll measures it anew.
        tail_.clear();
        return {};
    }
    const std::int64_t wanted = currentSize_ - overlapStart;
    if (bytes.compare(0, tail_.size(), tail_) != 0) {
        // Cut in place and written past its old size since the last poll: the bytes read last
        // are gone, and what the file holds now is new from its start.
        partialLine_.clear();
        skipToLineEnd_ = false;
        tail_.clear();
        currentSize_ = std::min(currentSize_, kLogReadStep);
        bytes = ReadFile(0, currentSize_);
        KeepTail(bytes, static_cast<std::int64_t>(bytes.size()) == currentSize_);
        return bytes;
    }
    bytes.erase(0, tail_.size());
    KeepTail(bytes, static_cast<std::int64_t>(bytes.size() + tail_.size()) == wanted);
    return bytes;
}

void LogTailer::KeepTail(const std::string& bytes, bool wholeRead) {
    if (!wholeRead) {
        // The next read does not start where these bytes end: nothing to compare there.
        tail_.clear();
        return;
    }
    tail_ += bytes.size() >= kTailSize ? bytes.substr(bytes.size() - kTailSize) : bytes;
    if (tail_.size() > kTailSize) {
        tail_.erase(0, tail_.size() - kTailSize);
    }
}

std::string LogTailer::ReadNewLines() {
    std::string fresh = IsRemote() ? std::exchange(fetched_, std::string()) : ReadLocalBytes();
    std::string text = partialLine_ + fresh;
    if (skipToLineEnd_) {
        const std::size_t lineEnd = text.find('\n');
        if (lineEnd == std::string::npos) {
            partialLine_.clear();
            return {};
        }
        text.erase(0, lineEnd + 1);
        skipToLineEnd_ = false;
    }
    const std::size_t lastLineFeed = text.rfind('\n');
    if (lastLineFeed == std::string::npos) {
        partialLine_ = std::move(text);
        if (static_cast<std::int64_t>(partialLine_.size()) > kLongestLogLine) {
            // No game server writes such a line: it is dropped rather than kept growing.
            partialLine_.clear();
            skipToLineEnd_ = true;
        }
        return {};
    }
    partialLine_.assign(text, lastLineFeed + 1);
    text.resize(lastLineFeed + 1);
    return text;
}

void LogTailer::StartAt(std::int64_t size) {
    currentSize_ = size;
    partialLine_.clear();
    identity_ = IdentityOf(loaded_.cod_logfile);
    tail_ = BytesBefore(size);
    skipToLineEnd_ = !tail_.empty() && tail_.back() != '\n';
}

std::string LogTailer::BytesBefore(std::int64_t offset) const {
    const std::int64_t start =
        std::max<std::int64_t>(0, offset - static_cast<std::int64_t>(kTailSize));
    std::string bytes(static_cast<std::size_t>(offset - start), '\0');
    std::ifstream file(std::filesystem::path(loaded_.cod_logfile), std::ios::binary);
    // Unreadable now: the next poll's read reports it; nothing to skip or compare until then.
    if (bytes.empty() || !file || !file.seekg(start) ||
        !file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        return {};
    }
    return bytes;
}

}  // namespace quorvane
