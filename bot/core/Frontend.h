#pragma once
// What the bot's logic needs of its window: the status log and the few controls that the core
// switches. The main window implements it; the logic never sees a widget.

#include <string>

#include "bot/core/StatusText.h"

namespace platform {
class DispatchObject;
}

namespace quorvane {

class Frontend {
  public:
    virtual ~Frontend() = default;

    // Appends one entry to the status log.
    virtual void display(const StatusText& msg) = 0;

    virtual void SetApplyEnabled(bool enabled) = 0;

    // Loads the hidden window frmTimers (once; later calls find it loaded).
    virtual void LoadTimersWindow() = 0;

    // The settings pages: filled from the loaded values and the list files at every core start,
    // their feature switches set with their enabling rules, and reset at every stop.
    virtual void FillSettingsPages() = 0;
    virtual void SetFeatureSwitches() = 0;
    virtual void ResetSettingsPages() = 0;
    // True when the admin has changed the pages since they were last filled or reset, and not
    // applied the changes yet. A frontend without pages has none.
    virtual bool PagesEdited() const { return false; }

    // The start's corrections of the broadcast page for this run: random order unticked, the
    // delay raised.
    virtual void UntickRandomOrder() = 0;
    virtual void ShowBroadcastDelay(int seconds) = 0;

    // Rebuilds the command editor's list from the command table.
    virtual void FillCustCommandList() = 0;

    // The one rcon control, on the hidden window frmCoD, created at the first call and kept until
    // the program quits. A control library that is missing or not registered is a BotError.
    virtual platform::DispatchObject& RconControl() = 0;
};

}  // namespace quorvane
