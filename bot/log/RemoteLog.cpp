/*
 * Follows a remote log by running each request on a RemoteTransfer on a worker thread and taking
 * its answer back through uiContext_'s event queue. Submit gives each request a rising id and
 * raises cancelBelow_ to it, and OnAnswer keeps only the answer whose id equals pendingId_. Check
 * waits for one answer in a nested event loop. Start and Poll follow the log, and TakeUp turns
 * each answer into a Chunk while keeping position_ and tail_ for the next Read. Failed reports
 * each kind of failure once and sets nextAttempt_, so Poll pauses before it asks again.
 */
#include "bot/log/RemoteLog.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <limits>

#include "bot/log/RemoteLogAddress.h"

namespace quorvane {
namespace {

// Past the transfer's own connection time-out, so a dead host is reported in its own words.
constexpr std::chrono::seconds kCheckDeadline{15};
constexpr std::chrono::milliseconds kLongestRetryPause{60000};
// Enough of the log's last bytes that another file in its place cannot repeat them by chance.
constexpr std::size_t kTailSize = 32;

}  // namespace

RemoteLog::RemoteLog(std::function<void(const std::string&)> display)
    : display_(std::move(display)) {}

RemoteLog::~RemoteLog() {
    // The transfer's progress check stops every request whose id is below this value, so a running
    // transfer ends before the thread is waited for.
    cancelBelow_ = std::numeric_limits<std::uint64_t>::max();
    if (thread_ != nullptr) {
        thread_->quit();
        thread_->wait();
        delete thread_;
    }
}

void RemoteLog::SetFiles(std::string knownHostsPath, std::string keyPath) {
    knownHostsPath_ = std::move(knownHostsPath);
    keyPath_ = std::move(keyPath);
}

void RemoteLog::ReportRecordedKey(const std::string& key) {
    // The file's name only: the folder is the one of settings.txt, and its name may be in an
    // encoding the status log would garble.
    display_("Remote log: recorded the host key of " + Host() + ", " + key + ", in " +
             std::filesystem::path(knownHostsPath_).filename().string());
}

std::string RemoteLog::Host() const {
    const std::optional<RemoteLogAddress> address = ParseRemoteLogAddress(address_);
    return address ? address->host : std::string();
}

LogPresence RemoteLog::Check(const std::string& address) {
    address_ = address;
    // A fresh check forgets earlier failures, so its own outcome is reported and no retry pause
    // carries over.
    reported_.reset();
    stopped_ = false;
    failures_ = 0;
    nextAttempt_ = {};
    Submit(RemoteRequest::Kind::Check);
    if (!answer_) {
        // The nested loop runs queued events, including OnAnswer, which quits it through waiting_.
        // The single-shot timer quits it at kCheckDeadline otherwise.
        QEventLoop loop;
        waiting_ = &loop;
        QTimer::singleShot(kCheckDeadline, &loop, &QEventLoop::quit);
        loop.exec();
        waiting_ = nullptr;
    }
    if (!answer_) {
        // The transfer goes on; its answer comes to nobody.
        pendingId_ = 0;
        Failed(RemoteFailure::NoAnswer, "no answer from " + Host() + " within " +
                                            std::to_string(kCheckDeadline.count()) + " seconds");
        return LogPresence::Unreachable;
    }
    RemoteAnswer answer = std::move(*answer_);
    answer_.reset();
    pendingId_ = 0;
    if (!answer.recordedHostKey.empty()) {
        ReportRecordedKey(answer.recordedHostKey);
    }
    // Only NotFound counts as Missing without a message. Failures other than NoAnswer are shown
    // and also count as Missing.
    switch (answer.failure) {
        case RemoteFailure::None:
            return LogPresence::Present;
        case RemoteFailure::NotFound:
            return LogPresence::Missing;
        case RemoteFailure::NoAnswer:
            Failed(answer.failure, answer.error);
            display_(
                "> Warning - the log's host cannot be reached now; the bot goes on and reads the "
                "log once it can");
            return LogPresence::Unreachable;
        default:
            display_("> Remote log: " + answer.error);
            return LogPresence::Missing;
    }
}

void RemoteLog::Start(const std::string& address) {
    address_ = address;
    // Without a position, the next request is a Start, which reads the log's end as it is then.
    positioned_ = false;
    position_ = 0;
    tail_.clear();
    stopped_ = false;
    Submit(RemoteRequest::Kind::Start);
}

std::optional<RemoteLog::Chunk> RemoteLog::Poll() {
    // A second request now would cancel the running one, because Submit raises cancelBelow_.
    if (Busy()) {
        return std::nullopt;
    }
    std::optional<Chunk> chunk = TakeAnswer();
    // After RangesIgnored, stopped_ halts requests until Start or Check. Once a Start answer has
    // set the end, positioned_ picks Read.
    if (!stopped_ && Clock::now() >= nextAttempt_) {
        Submit(positioned_ ? RemoteRequest::Kind::Read : RemoteRequest::Kind::Start);
    }
    return chunk;
}

std::optional<RemoteLog::Chunk> RemoteLog::TakeAnswer() {
    // A pendingId_ of zero means the answer was already taken up, or was given up in Check.
    if (pendingId_ == 0 || !answer_) {
        return std::nullopt;
    }
    RemoteAnswer answer = std::move(*answer_);
    answer_.reset();
    pendingId_ = 0;
    return TakeUp(std::move(answer));
}

std::optional<RemoteLog::Chunk> RemoteLog::TakeUp(RemoteAnswer answer) {
    if (!answer.recordedHostKey.empty()) {
        ReportRecordedKey(answer.recordedHostKey);
    }
    switch (answer.failure) {
        case RemoteFailure::None:
            break;
        case RemoteFailure::Cancelled:
            return std::nullopt;
        case RemoteFailure::RangesIgnored:
            // Reading on would mean the whole log at every poll.
            display_("> Remote log: " + answer.error +
                     "; the remote log is not read any more. Serve it from a server that answers "
                     "byte ranges, then press Apply");
            stopped_ = true;
            return std::nullopt;
        default:
            Failed(answer.failure, answer.error);
            return std::nullopt;
    }
    if (reported_) {
        display_("Remote log: reachable again");
        reported_.reset();
    }
    failures_ = 0;
    nextAttempt_ = {};
    Chunk chunk;
    chunk.size = answer.size;
    // A Start answer holds at most the log's last byte, so it gives no chunk bytes but decides
    // midLine. For example, size 500 whose byte 499 is 'x' means the first read begins inside a
    // line.
    if (!positioned_) {
        positioned_ = true;
        chunk.started = true;
        chunk.midLine = !answer.bytes.empty() && answer.bytes.back() != '\n';
        tail_ = answer.bytes;
    } else {
        chunk.fromStart = answer.fromStart;
        // After a replacement the old tail no longer precedes the new bytes, so the tail restarts
        // from them alone.
        tail_ = (answer.fromStart ? std::string() : tail_) + answer.bytes;
        chunk.bytes = std::move(answer.bytes);
    }
    // Read compares this tail with the bytes just before the offset to tell whether the file still
    // continues.
    if (tail_.size() > kTailSize) {
        tail_.erase(0, tail_.size() - kTailSize);
    }
    // For a Read, answer.size is the offset plus the bytes read, so a read limited to one step
    // resumes where it stopped.
    position_ = answer.size;
    return chunk;
}

void RemoteLog::Failed(RemoteFailure failure, const std::string& error) {
    ++failures_;
    // Repeated failures of one kind show one message; a new kind is shown again.
    if (reported_ != failure) {
        display_("> Remote log: " + error);
        reported_ = failure;
    }
    // The pause is the first pause times 2^(failures−1), capped at a minute. With 2000 ms it goes
    // 2, 4, 8, 16, 32 s, then 60 s from the sixth failure on. The exponent is held at 16 so the
    // shift stays small.
    const int doublings = std::min(failures_ - 1, 16);
    nextAttempt_ = Clock::now() + std::min(kLongestRetryPause, firstRetryPause_ * (1 << doublings));
}

void RemoteLog::Submit(RemoteRequest::Kind kind) {
    // The thread, its context object and the transfer are made at the first request. The transfer
    // reads cancelBelow_ through a reference.
    if (thread_ == nullptr) {
        transfer_ = std::make_unique<RemoteTransfer>(cancelBelow_);
        thread_ = new QThread;
        thread_->setObjectName(QStringLiteral("remote log"));
        workerContext_ = new QObject;
        workerContext_->moveToThread(thread_);
        QObject::connect(thread_, &QThread::finished, workerContext_, &QObject::deleteLater);
        thread_->start();
    }
    auto request = std::make_shared<RemoteRequest>();
    request->kind = kind;
    request->id = ++lastId_;
    request->address = address_;
    request->knownHostsPath = knownHostsPath_;
    request->keyPath = keyPath_;
    // The request carries copies of the offset and tail, so the worker reads none of these
    // members.
    request->offset = position_;
    request->tail = tail_;
    // Whatever ran before is of no use any more.
    cancelBelow_ = request->id;
    pendingId_ = request->id;
    // With answer_ cleared, Busy holds until OnAnswer stores the answer of this id.
    answer_.reset();
    ++counters_.requests;
    QMetaObject::invokeMethod(
        workerContext_,
        [this, request] {
            // This runs on the worker thread. The answer returns as a queued call on uiContext_,
            // so OnAnswer runs on the thread that owns uiContext_.
            auto answer = std::make_shared<RemoteAnswer>(transfer_->Run(*request));
            QMetaObject::invokeMethod(
                &uiContext_, [this, answer] { OnAnswer(std::move(*answer)); },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void RemoteLog::OnAnswer(RemoteAnswer answer) {
    // Counters include answers no longer waited for, because their traffic was spent anyway.
    counters_.bytesTransferred += answer.bytesTransferred;
    counters_.connections += answer.connections;
    // An older request's answer, or one given up in Check (pendingId_ 0), is dropped here.
    if (answer.id != pendingId_) {
        return;
    }
    answer_ = std::move(answer);
    // Inside Check this ends the nested loop; otherwise the owner is told, if it set
    // OnAnswerReady.
    if (waiting_ != nullptr) {
        waiting_->quit();
    } else if (OnAnswerReady) {
        OnAnswerReady();
    }
}

}  // namespace quorvane
