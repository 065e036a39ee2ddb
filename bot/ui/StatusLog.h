#pragma once
// The status log box txtStatus: the bot's report channel to the operator. Each entry is CR LF,
// "[", the local time of day, "] " and the message; the newest entry is the last line. It keeps
// the last entries only (a bot runs for months; the action journal and standard output keep the
// history), and a reader who has scrolled up or selected text keeps the place while entries come
// and go.

#include <QPlainTextEdit>
#include <cstddef>
#include <deque>
#include <string>

#include "bot/core/CodePage.h"
#include "bot/core/StatusText.h"

namespace quorvane {

class StatusLog : public QPlainTextEdit {
    Q_OBJECT
  public:
    // The entries kept: past this many, the oldest goes.
    static constexpr std::size_t kKeptEntries = 5000;

    explicit StatusLog(QWidget* parent = nullptr, std::size_t keptEntries = kKeptEntries);

    // Appends one entry, drops the oldest past the kept number, and echoes the entry to standard
    // output as one line, so a bot on a server without a desktop still reports. A reader at the
    // end of the log without a selection follows it: the caret goes to the end and the newest
    // entry comes into view. Otherwise the view and the selection stay on the text they showed.
    // Costs the same however long the log has grown: only the new entry is added to the box.
    void display(const StatusText& msg);

    // The kept log as bytes exactly as entered (the time in the system's encoding), line breaks as
    // CR LF; it begins with the CR LF of its oldest entry.
    const std::string& logText() const { return log_; }

    std::size_t entryCount() const { return entries_.size(); }

    // The code page of the server's texts in the messages (windows-1252 until set); the bot's own,
    // so the log follows each core start.
    void SetCodePage(const CodePage* codePage) { codePage_ = codePage; }

  private:
    // Where an entry lies: its bytes in log_ and its lines (blocks) in the box.
    struct Entry {
        std::size_t bytes = 0;
        int blocks = 0;
    };
    void DropOldest();
    // Whether the reader sees the log's last line (a reader who went to the end with the keys
    // may have it at the bottom of the view without the box scrolled quite to its end).
    bool LastLineInView() const;

    std::string log_;
    std::deque<Entry> entries_;
    std::size_t keptEntries_;
    const CodePage* codePage_ = &CodePage::Default();
};

}  // namespace quorvane
