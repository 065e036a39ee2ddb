#pragma once
// A game server's log on another machine, followed from the user-interface thread. The transfers
// run one at a time on a thread of their own; each poll sends a request, and its answer is taken
// up as soon as it comes (OnAnswerReady), so a slow or dead host never holds up the window, the
// rcon exchanges or the bot's logic, which all stay on the one thread. A failure is reported once,
// the host is tried again after a pause that grows to a minute, and the next good reads fetch
// everything from the last offset, a few MiB at a time, so no line is lost.

#include <QObject>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bot/log/RemoteTransfer.h"

class QEventLoop;
class QThread;

namespace quorvane {

// What the validation learns of the log: there, not there, or not to be asked now.
enum class LogPresence { Present, Missing, Unreachable };

class RemoteLog {
  public:
    explicit RemoteLog(std::function<void(const std::string&)> display);
    ~RemoteLog();
    RemoteLog(const RemoteLog&) = delete;
    RemoteLog& operator=(const RemoteLog&) = delete;

    // SFTP: the file of host keys met so far, and the user's private key (used when it exists).
    void SetFiles(std::string knownHostsPath, std::string keyPath);

    // Asks the host whether the log at address is there, waiting for the answer with the event
    // loop running, so the window stays alive. Reports every answer but a plain "not there" in the
    // host's words; a host that cannot be reached is Unreachable, not Missing.
    LogPresence Check(const std::string& address);

    // Follows the log at address from its end as it is at this moment.
    void Start(const std::string& address);

    // What a poll brought.
    struct Chunk {
        // The start position is known: size, and whether it lies in the middle of a line.
        bool started = false;
        bool midLine = false;
        // The log shrank or was replaced: bytes are all that it holds now.
        bool fromStart = false;
        std::int64_t size = 0;
        std::string bytes;
    };

    // One poll: takes up an answer not taken up yet, then sends the next request unless the
    // pause after a failure still runs. Nothing while a transfer runs.
    std::optional<Chunk> Poll();

    // Takes up the answer of the request sent last, when it has come; sends nothing.
    std::optional<Chunk> TakeAnswer();

    // Called on the user-interface thread when the answer of a poll's request has come, so its
    // lines are handled then rather than at the next poll.
    std::function<void()> OnAnswerReady;

    // A transfer is running and its answer has not come yet.
    bool Busy() const { return pendingId_ != 0 && !answer_; }

    struct Counters {
        std::int64_t requests = 0;
        std::int64_t bytesTransferred = 0;
        std::int64_t connections = 0;
    };
    const Counters& counters() const { return counters_; }

    // The first pause after a failure; it doubles with each failure up to a minute.
    void SetFirstRetryPause(std::chrono::milliseconds pause) { firstRetryPause_ = pause; }

  private:
    using Clock = std::chrono::steady_clock;

    void Submit(RemoteRequest::Kind kind);
    void OnAnswer(RemoteAnswer answer);
    std::optional<Chunk> TakeUp(RemoteAnswer answer);
    void Failed(RemoteFailure failure, const std::string& error);
    void ReportRecordedKey(const std::string& key);
    std::string Host() const;

    std::function<void(const std::string&)> display_;
    std::string knownHostsPath_;
    std::string keyPath_;
    std::string address_;

    // Where the next read starts, and the last bytes before it.
    bool positioned_ = false;
    std::int64_t position_ = 0;
    std::string tail_;

    // The kind of failure last reported; none while the host answers. A failure of another kind
    // (the connection dropped, then the host key turned out changed) is reported too.
    std::optional<RemoteFailure> reported_;
    bool stopped_ = false;
    int failures_ = 0;
    std::chrono::milliseconds firstRetryPause_{2000};
    Clock::time_point nextAttempt_{};

    std::uint64_t lastId_ = 0;
    std::uint64_t pendingId_ = 0;
    std::optional<RemoteAnswer> answer_;
    QEventLoop* waiting_ = nullptr;
    Counters counters_;

    // Answers come back through the user-interface thread's event queue to this object; the
    // transfer and its thread are made at the first request.
    QObject uiContext_;
    std::atomic<std::uint64_t> cancelBelow_{0};
    std::unique_ptr<RemoteTransfer> transfer_;
    QThread* thread_ = nullptr;
    QObject* workerContext_ = nullptr;
};

}  // namespace quorvane
