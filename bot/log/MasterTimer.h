#pragma once
// The master timer timMain: every log_interval milliseconds it hands the lines added to the game
// server's log to the parser and counts towards the next broadcast. Disabled with interval 0 until
// the core starts it; it stops itself once FatalError is set.

#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>

namespace quorvane {

class LogParser;
class LogTailer;
struct CoreSwitches;
struct LoadedSettings;

class MasterTimer {
  public:
    MasterTimer(std::function<void(const std::string&)> display, CoreSwitches& switches,
                const LoadedSettings& loaded, LogTailer& tailer, LogParser& parser);

    void SetInterval(int milliseconds) { timMain_.setInterval(milliseconds); }
    int Interval() const { return timMain_.interval(); }
    // Switching a stopped timer on starts reading at a new place in the log, so who holds which
    // slot is unknown again.
    void SetEnabled(bool enabled);
    bool Enabled() const { return timMain_.isActive(); }

    // One poll of the log and one broadcast count; the timer's handler.
    void Tick();

    // Reads what the server has appended to the log since the last read, before its turn: who
    // holds which slot at the log's head is known at once, and the lines are handled after those
    // read before them, when the line being handled now is done. Called just before a command
    // addressed to a slot goes out, so that it reaches the player it was meant for or none.
    void ReadAhead();

    // Ticks since the last broadcast; kept across core restarts.
    std::int32_t BroadcastTicks() const { return broadcastTicks_; }

    // Posts the next broadcast; called once enough ticks have passed. The bot plugs its
    // broadcasts in here.
    std::function<void()> PostNextBroadcast;
    // Called after the timer stopped itself for FatalError.
    std::function<void()> OnFatalStop;

    // After each poll of the log, told whether it brought something to read.
    std::function<void(bool grew)> AfterLogPoll;

  private:
    // Hands what the log poll found (grew) to the parser, with what was read ahead before it.
    void HandleLog(bool grew, const char*& stage);
    // The answer of a remote log's request has come: its lines are handled now, unless a tick or
    // another answer is being handled (the wait of an rcon exchange lets events in), in which
    // case they follow when that is done.
    void OnRemoteAnswer();

    std::function<void(const std::string&)> display_;
    CoreSwitches& switches_;
    const LoadedSettings& loaded_;
    LogTailer& tailer_;
    LogParser& parser_;
    QTimer timMain_;
    std::int32_t broadcastTicks_ = 0;
    // Whole lines read by ReadAhead and not handled yet, in log order.
    std::string readAhead_;
    // A tick or a remote answer is being handled; an answer that comes meanwhile waits for it.
    bool handling_ = false;
    bool answerWaiting_ = false;
};

}  // namespace quorvane
