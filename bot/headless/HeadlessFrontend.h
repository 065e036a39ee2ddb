#pragma once
// The bot's front without a window: the status log goes to standard output, the rcon control is
// made without a window (so no widget library is loaded), and the pages the core would fill do not
// exist.

#include <functional>
#include <memory>

#include "bot/core/Frontend.h"

namespace quorvane {

class CodePage;

class HeadlessFrontend final : public Frontend {
  public:
    HeadlessFrontend();
    ~HeadlessFrontend() override;

    // The code page in which the server's texts of a message are shown; until set, bytes pass
    // as they are.
    void SetCodePage(const CodePage* codePage) { codePage_ = codePage; }
    // Told every message after it is written (the service status follows them).
    std::function<void(const std::string&)> OnDisplay;

    void display(const StatusText& msg) override;
    void SetApplyEnabled(bool) override {}
    void LoadTimersWindow() override {}
    void FillSettingsPages() override {}
    void SetFeatureSwitches() override {}
    void ResetSettingsPages() override {}
    void UntickRandomOrder() override {}
    void ShowBroadcastDelay(int) override {}
    void FillCustCommandList() override {}
    platform::DispatchObject& RconControl() override;

  private:
    const CodePage* codePage_ = nullptr;
    std::unique_ptr<platform::DispatchObject> control_;
};

}  // namespace quorvane
