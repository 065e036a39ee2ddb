/*
 * Drives the log polling. Each tick measures the log, reads its new whole lines, lets the parser
 * follow joins and quits ahead, then parses those lines and counts ticks towards the next
 * broadcast. Lines fetched by ReadAhead, or by a remote answer, while other work is running are
 * not parsed at once. They queue in readAhead_, or wait behind the answerWaiting_ flag, and are
 * parsed in log order after that work. Errors are caught per tick and reported with the stage
 * reached.
 */
#include "bot/log/MasterTimer.h"

#include <utility>

#include "bot/core/BotError.h"
#include "bot/core/CoreSwitches.h"
#include "bot/core/LoadedSettings.h"
#include "bot/log/LogParser.h"
#include "bot/log/LogTailer.h"

namespace quorvane {

MasterTimer::MasterTimer(std::function<void(const std::string&)> display, CoreSwitches& switches,
                         const LoadedSettings& loaded, LogTailer& tailer, LogParser& parser)
    : display_(std::move(display)),
      switches_(switches),
      loaded_(loaded),
      tailer_(tailer),
      parser_(parser) {
    timMain_.setInterval(0);
    // The interval is in whole milliseconds; a coarse timer could stretch a 2 s poll by 5 %.
    timMain_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timMain_, &QTimer::timeout, [this] { Tick(); });
    tailer_.SetOnRemoteAnswer([this] { OnRemoteAnswer(); });
}

void MasterTimer::SetEnabled(bool enabled) {
    if (enabled) {
        if (!timMain_.isActive()) {
            // Only a stopped timer that starts again drops the queued lines and the roster;
            // starting one that already runs keeps both.
            readAhead_.clear();
            parser_.Roster().Clear();
        }
        timMain_.start();
    } else {
        timMain_.stop();
    }
}

void MasterTimer::Tick() {
    if (switches_.FatalError) {
        display_("> Fatal error detected, shutting down.");
        SetEnabled(false);
        if (OnFatalStop) {
            OnFatalStop();
        }
        return;
    }
    const char* stage = "1";
    handling_ = true;
    try {
        HandleLog(tailer_.NewLogEvent(), stage);
        stage = "2";
        if (loaded_.chat_ads_enabled) {
            // With chat_ads_interval 60 and an interval of 2000 ms the threshold is 30. The
            // counter climbs from 0 to 30 over 30 ticks, and the next tick posts the broadcast and
            // resets it.
            const double threshold = (static_cast<double>(loaded_.chat_ads_interval) * 1000.0) /
                                     static_cast<double>(timMain_.interval());
            if (threshold <= broadcastTicks_) {
                stage = "2-1";
                if (PostNextBroadcast) {
                    PostNextBroadcast();
                }
                broadcastTicks_ = 0;
            } else {
                ++broadcastTicks_;
            }
        }
        // A remote answer that came while this tick was handling lines is taken up now, after the
        // tick's own lines.
        if (std::exchange(answerWaiting_, false)) {
            stage = "1";
            HandleLog(tailer_.RemoteAnswerEvent(), stage);
        }
    } catch (...) {
        display_("> Master timer caught an error: " + NumberAndDescription(CurrentError()) + " (" +
                 stage + ")");
    }
    handling_ = false;
}

void MasterTimer::HandleLog(bool grew, const char*& stage) {
    // Lines read ahead since the last tick come before anything read now.
    std::string lines = std::exchange(readAhead_, std::string());
    if (grew) {
        stage = "1-1";
        const std::string read = tailer_.ReadNewLines();
        parser_.FollowAhead(read);
        lines += read;
    }
    stage = "1-2";
    // Handling a line may read further ahead; those lines follow, in order, now.
    while (!lines.empty() && !switches_.FatalError) {
        // A handler may call ReadAhead, which appends to readAhead_; the loop parses those lines
        // next and ends once nothing new was queued.
        parser_.ParseLine(lines);
        lines = std::exchange(readAhead_, std::string());
    }
    if (AfterLogPoll) {
        stage = "1-3";
        AfterLogPoll(grew);
    }
}

void MasterTimer::OnRemoteAnswer() {
    // Parsing now would interleave with the lines in hand.
    if (handling_) {
        answerWaiting_ = true;
        return;
    }
    // A timer that is off reads no log; a fatal error is the next tick's to report.
    if (!timMain_.isActive() || switches_.FatalError) {
        return;
    }
    const char* stage = "1";
    handling_ = true;
    try {
        HandleLog(tailer_.RemoteAnswerEvent(), stage);
        // One answer that arrives during the first HandleLog is handled here; one after that waits
        // for the next tick.
        if (std::exchange(answerWaiting_, false)) {
            HandleLog(tailer_.RemoteAnswerEvent(), stage);
        }
    } catch (...) {
        display_("> Master timer caught an error: " + NumberAndDescription(CurrentError()) + " (" +
                 stage + ")");
    }
    handling_ = false;
}

void MasterTimer::ReadAhead() {
    // A timer that is off reads no log, ahead or not.
    if (!timMain_.isActive() || switches_.FatalError || !tailer_.NewLogEvent()) {
        return;
    }
    const std::string read = tailer_.ReadNewLines();
    parser_.FollowAhead(read);
    readAhead_ += read;
}

}  // namespace quorvane
