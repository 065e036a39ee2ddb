#pragma once
// The main window frmFrontend: the tab strip with its pages (the status log on "Log"), the Apply
// and Quit buttons, and the hidden window frmTimers. The bot's logic reaches it as its Frontend.

#include <QWidget>
#include <array>
#include <memory>
#include <string>

#include "bot/core/Frontend.h"
#include "bot/core/SettingsDocument.h"

class QPushButton;
class QTabBar;

namespace quorvane {

class BadwordPage;
class Bot;
class BroadcastPage;
class CommandEditor;
class CommandsPage;
class FrmCoD;
class FrmTimers;
class CodePage;
class JournalPage;
class MiscPage;
class ModerationPage;
class SettingsDocument;
class SettingsBinding;
class SetupPage;
class StatusLog;

class FrmFrontend : public QWidget, public Frontend {
    Q_OBJECT
  public:
    // The six pages of the window as it always was, then Moderation and Journal.
    static constexpr int kTabCount = 8;

    FrmFrontend();
    ~FrmFrontend() override;

    // The bot whose core Apply restarts and whose settings the pages show; set once by Main
    // after both exist.
    void AttachBot(Bot* bot);

    void display(const StatusText& msg) override;
    void SetApplyEnabled(bool enabled) override;
    void LoadTimersWindow() override;
    platform::DispatchObject& RconControl() override;
    void FillSettingsPages() override;
    void SetFeatureSwitches() override;
    void ResetSettingsPages() override;
    bool PagesEdited() const override;
    void UntickRandomOrder() override;
    void ShowBroadcastDelay(int seconds) override;
    void FillCustCommandList() override;

    // The command editor's file: written from the editor's table.
    void SaveCustCommandList();
    // Saves the settings document (what the pages hold: only the changed keys and files); false
    // when something could not be written or the save was refused (each reason is in the status
    // log).
    bool WriteSettings();
    // The settings folder as the pages show it.
    SettingsDocument& settingsDocument() { return *document_; }

    // The enabling rules of the four master check boxes.
    void chkBadwordDetect_Click();
    void chkBroadcasts_Click();
    void chkCommands_Click();
    void chkUsePBKick_Click();

    // The closing request: asks the operator; a non-zero cancel on return keeps the window open.
    void Form_Unload(int& cancel);

    StatusLog& txtStatus() { return *txtStatus_; }
    const StatusLog& txtStatus() const { return *txtStatus_; }
    QPushButton& cmdApply() { return *cmdApply_; }
    QPushButton& cmdQuit() { return *cmdQuit_; }
    QTabBar& ts() { return *ts_; }
    QWidget& pTabs(int index) { return *pTabs_.at(static_cast<std::size_t>(index)); }
    SetupPage& setupPage() { return *setupPage_; }
    BroadcastPage& broadcastPage() { return *broadcastPage_; }
    BadwordPage& badwordPage() { return *badwordPage_; }
    CommandsPage& commandsPage() { return *commandsPage_; }
    MiscPage& miscPage() { return *miscPage_; }
    ModerationPage& moderationPage() { return *moderationPage_; }
    JournalPage& journalPage() { return *journalPage_; }
    FrmTimers* frmTimers() { return frmTimers_.get(); }
    FrmCoD* frmCoD() { return frmCoD_.get(); }

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void OnTabSelected(int index);
    void OnApplyClicked();
    void OnBrowseClicked();
    void OnTestConnectionClicked();
    // The caption, marked while the pages hold changes that are not applied.
    void UpdateCaption();
    // Apply's checks: an edited response, the number fields the admin typed in, then every field
    // against its key. False when something is wrong; the first bad field is shown and marked.
    bool FieldsReadyToSave();
    // A save the document refused because a file changed on disk: offers to load the files again.
    void OfferReload(const std::vector<SettingsProblem>& problems);
    void ShowHelp(const std::string& text);

    Bot* bot_ = nullptr;
    QTabBar* ts_;
    std::array<QWidget*, kTabCount> pTabs_{};
    StatusLog* txtStatus_;
    QPushButton* cmdApply_;
    QPushButton* cmdQuit_;
    SetupPage* setupPage_;
    BroadcastPage* broadcastPage_;
    BadwordPage* badwordPage_;
    CommandsPage* commandsPage_;
    MiscPage* miscPage_;
    ModerationPage* moderationPage_;
    JournalPage* journalPage_;
    // The code page the pages show and store texts in (the document's cod_codepage).
    std::unique_ptr<CodePage> pageCodePage_;
    std::unique_ptr<SettingsDocument> document_;
    bool shownBefore_ = false;
    // Made when the bot is attached: they work on its command table and settings.
    CommandEditor* commandEditor_ = nullptr;
    std::unique_ptr<SettingsBinding> binding_;
    std::unique_ptr<FrmTimers> frmTimers_;
    std::unique_ptr<FrmCoD> frmCoD_;
};

}  // namespace quorvane
