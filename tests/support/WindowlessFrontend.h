#pragma once
// A Frontend without a window, for fuzz targets and benchmarks that drive the features alone: it
// keeps the status log's messages, and a command to the game server is a fault of the caller.

#include <cstdlib>
#include <string>
#include <vector>

#include "bot/core/Frontend.h"

namespace quorvane::test {

class WindowlessFrontend : public Frontend {
  public:
    void display(const StatusText& msg) override { messages.push_back(msg.bytes()); }
    void SetApplyEnabled(bool) override {}
    void LoadTimersWindow() override {}
    void FillSettingsPages() override {}
    void SetFeatureSwitches() override {}
    void ResetSettingsPages() override {}
    void UntickRandomOrder() override {}
    void ShowBroadcastDelay(int) override {}
    void FillCustCommandList() override {}
    platform::DispatchObject& RconControl() override { std::abort(); }

    std::vector<std::string> messages;
};

}  // namespace quorvane::test
