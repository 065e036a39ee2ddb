#pragma once
// The status log box txtStatus: the bot's report channel to the operator. Each entry is CR LF,
// "[", the local time of day, "] " and the message; the newest entry is the last line.

#include <QPlainTextEdit>
#include <string>

#include "bot/core/CodePage.h"
#include "bot/core/StatusText.h"

namespace quorvane {

class StatusLog : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit StatusLog(QWidget* parent = nullptr);

    // Appends one entry, leaves the caret at the end and echoes the entry to standard output as
    // one line, so a bot on a server without a desktop still reports. Costs the same however long
    // the log has grown: only the new entry is added to the box.
    void display(const StatusText& msg);

    // The whole log as bytes exactly as entered (the time in the system's encoding), line breaks as
    // CR LF.
    const std::string& logText() const { return log_; }

    // The code page of the server's texts in the messages (windows-1252 until set); the bot's own,
    // so the log follows each core start.
    void SetCodePage(const CodePage* codePage) { codePage_ = codePage; }

  private:
    std::string log_;
    const CodePage* codePage_ = &CodePage::Default();
};

}  // namespace quorvane
