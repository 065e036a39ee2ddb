#pragma once
// Follows the game server's log file forward by its size: each poll reads exactly the bytes added
// since the previous one, and hands on only whole lines. The file is opened and closed at every
// read; nothing holds it open between polls. A log given as an address is read from its host by
// RemoteLog, and its bytes go through the same line cutting.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "bot/log/FileIdentity.h"

namespace quorvane {

struct CoreSwitches;
struct LoadedSettings;
class RemoteLog;
class BotError;
enum class LogPresence;

class LogTailer {
  public:
    LogTailer(std::function<void(const std::string&)> display, CoreSwitches& switches,
              const LoadedSettings& loaded);
    ~LogTailer();

    // The folder that holds settings.txt; a remote log over SFTP keeps the host keys it has met in
    // sftp_known_hosts there, and logs in with the private key sftp_key there when it exists.
    void SetProgramFolder(const std::string& folder);
    // The SFTP key is read from settingsFolder, the hosts' keys are recorded in stateFolder (each
    // ending in a separator).
    void SetFolders(const std::string& settingsFolder, const std::string& stateFolder);

    // Whether the log is there: a file on this machine, or, for an address, what its host answers
    // (a host that cannot be reached now is reported and is Unreachable).
    LogPresence CheckLog();
    // Why a local log cannot be opened for reading by this user, in the system's words with the
    // error's number ("Permission denied (75 Path/File access error)"); empty when it can, and for
    // a remote log.
    std::string ReadProblem() const;

    // Reading starts at the log's end as it is now: StartAt(GetFileSize()) for a file on this
    // machine; a remote log asks its host, and its first polls take the answer up.
    void StartAtEnd();

    // The log file's size in bytes, 0 after a failure (reported, FatalError set).
    std::int64_t GetFileSize();

    // length bytes of the log from offset, one character per byte; the empty text after a failure
    // (reported, FatalError set).
    std::string ReadFile(std::int64_t offset, std::int64_t length);

    // Measures the log anew; true when there is something to read: the file grew, or it shrank or
    // was replaced by another file (log rotation) and holds new bytes from its start.
    bool NewLogEvent();

    // A remote log: takes up the answer that came for the last poll's request, as NewLogEvent
    // does but without sending another. False for a file here.
    bool RemoteAnswerEvent();

    // Called when a remote log's answer has come (RemoteLog::OnAnswerReady).
    void SetOnRemoteAnswer(std::function<void()> onAnswer);

    // Reads what NewLogEvent found and returns the whole lines of it, each ending in its LF. A line
    // the server has only partly written is kept and put in front of the next read, so every line
    // is handed on once and whole.
    std::string ReadNewLines();

    // Sets the size from which reading starts: the core start uses the log's size at that moment,
    // so only what the server appends afterwards is read. When the server is in the middle of a
    // line at that size, the rest of that line is skipped when it arrives: it belongs to a line
    // written before the start.
    void StartAt(std::int64_t size);

    std::int64_t currentSize() const { return currentSize_; }
    std::int64_t previousSize() const { return previousSize_; }

    // The remote log's reader; none until an address was followed.
    RemoteLog* remote() { return remote_.get(); }

  private:
    // A second line after a read error: the log's path and the system's reason.
    void ExplainLogError(const BotError& error);
    bool IsRemote() const;
    RemoteLog& Remote();
    // Takes up a remote chunk: polled (a request goes out) or only the answer already come.
    bool RemoteLogEvent(bool poll);
    // The log file's size and identity; after a failure (reported as GetFileSize's, FatalError
    // set) size 0 and no identity.
    FileStatus MeasureFile();

    // Up to kTailSize bytes of the file just before offset; none when they cannot be read.
    std::string BytesBefore(std::int64_t offset) const;
    // The new bytes of a file here, from where the last read ended. The last bytes read before
    // are read again with them: bytes that differ reveal a file cut in place and written past its
    // old size between two polls, which is then read from its start.
    std::string ReadLocalBytes();
    // Keeps the last kTailSize bytes read; wholeRead is false when fewer came than asked for.
    void KeepTail(const std::string& bytes, bool wholeRead);

    static constexpr std::size_t kTailSize = 32;

    std::function<void(const std::string&)> display_;
    CoreSwitches& switches_;
    const LoadedSettings& loaded_;
    std::int64_t currentSize_ = 0;
    std::int64_t previousSize_ = 0;
    std::int64_t readFrom_ = 0;
    std::string partialLine_;
    bool skipToLineEnd_ = false;
    FileIdentity identity_;
    std::string programFolder_;
    std::string stateFolder_;
    std::unique_ptr<RemoteLog> remote_;
    std::function<void()> onRemoteAnswer_;
    // The last bytes read of a file here, ending at readFrom_.
    std::string tail_;
    // What the last remote poll fetched, for ReadNewLines.
    std::string fetched_;
};

}  // namespace quorvane
