#pragma once
// The status log for the web page. It stands between the bot and its window (or the headless
// program's output) as their Frontend: everything goes on to that one unchanged, and each message
// is also kept (the most recent ones, with their time of day) and announced to the live log pages.
// The last message that reports a problem is kept apart, for the overview.

#include <QObject>
#include <QString>
#include <deque>

#include "bot/core/CodePage.h"
#include "bot/core/Frontend.h"

namespace quorvane {

struct StatusLine {
    QString time;
    QString text;
};

class StatusFeed : public QObject, public Frontend {
    Q_OBJECT

  public:
    static constexpr std::size_t kKeptLines = 500;

    explicit StatusFeed(Frontend& inner);

    // The bot's code page, for its texts in the messages (windows-1252 until set).
    void SetCodePage(const CodePage* codePage) { codePage_ = codePage; }

    const std::deque<StatusLine>& lines() const { return lines_; }
    // The newest message beginning with "> " or "-> "; empty before the first.
    const StatusLine& lastProblem() const { return lastProblem_; }

    void display(const StatusText& msg) override;
    void SetApplyEnabled(bool enabled) override { inner_.SetApplyEnabled(enabled); }
    void LoadTimersWindow() override { inner_.LoadTimersWindow(); }
    void FillSettingsPages() override { inner_.FillSettingsPages(); }
    void SetFeatureSwitches() override { inner_.SetFeatureSwitches(); }
    void ResetSettingsPages() override { inner_.ResetSettingsPages(); }
    bool PagesEdited() const override { return inner_.PagesEdited(); }
    void UntickRandomOrder() override { inner_.UntickRandomOrder(); }
    void ShowBroadcastDelay(int seconds) override { inner_.ShowBroadcastDelay(seconds); }
    void FillCustCommandList() override { inner_.FillCustCommandList(); }
    platform::DispatchObject& RconControl() override { return inner_.RconControl(); }

  Q_SIGNALS:
    void LineAdded(const quorvane::StatusLine& line);

  private:
    Frontend& inner_;
    const CodePage* codePage_ = &CodePage::Default();
    std::deque<StatusLine> lines_;
    StatusLine lastProblem_;
};

}  // namespace quorvane
