#include "bot/ui/FrmFrontend.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QIcon>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <cstdio>
#include <cstdlib>

#include "Version.h"
#include "bot/app/ApplySequence.h"
#include "bot/app/Bot.h"
#include "bot/app/ConnectionTest.h"
#include "bot/core/BotError.h"
#include "bot/core/Conversions.h"
#include "bot/core/SettingCheck.h"
#include "bot/core/SettingKeys.h"
#include "bot/ui/AccessKeyGuard.h"
#include "bot/ui/BadwordPage.h"
#include "bot/ui/BroadcastPage.h"
#include "bot/ui/CommandEditor.h"
#include "bot/ui/CommandsPage.h"
#include "bot/ui/FrmCoD.h"
#include "bot/ui/FrmTimers.h"
#include "bot/ui/HelpTexts.h"
#include "bot/ui/JournalPage.h"
#include "bot/ui/MiscPage.h"
#include "bot/ui/ModerationPage.h"
#include "bot/ui/NumberFieldCheck.h"
#include "bot/ui/PageLayout.h"
#include "bot/ui/SettingsBinding.h"
#include "bot/ui/SetupPage.h"
#include "bot/ui/ShippedListsOffer.h"
#include "bot/ui/StatusLog.h"
#include "bot/ui/WindowFonts.h"
#include "platform/FileDialog.h"
#include "platform/Twips.h"

namespace quorvane {
namespace {

using platform::TwipsToPixels;

struct TabPage {
    const char* caption;
    const char* key;
    int width;
    int height;
};

constexpr std::array<TabPage, FrmFrontend::kTabCount> kTabs{{
    {"Log", "log", 9015, 3015},
    {"Setup", "setup", 8895, 3135},
    {"Broadcast settings", "advert", 9015, 3135},
    {"Badword settings", "badword", 8895, 3135},
    {"Ingame commands", "commands", 8895, 3135},
    {"Misc settings", "misc", 8895, 3135},
    {"Moderation", "moderation", 8895, 3135},
    {"Journal", "journal", 8895, 3135},
}};

// The window is this much wider than its six pages once were, so the tabs of the two pages that
// were added fit beside them; the pages keep their sizes, the buttons stay at the right edge.
constexpr int kAddedWidth = 1215;
constexpr int kPageX = 360;
constexpr int kPageY = 600;
constexpr int kPageOutOfView = -20000;

}  // namespace

FrmFrontend::FrmFrontend() {
    setObjectName(QStringLiteral("frmFrontend"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(TwipsToPixels(9585 + kAddedWidth), TwipsToPixels(4425));
    setFont(WindowFont());

    // The tab strip: the row of tabs at the top of its area, and a panel below them that frames
    // the pages.
    const QRect strip = TwipsRect(120, 120, 9375 + kAddedWidth, 3735);
    ts_ = new QTabBar(this);
    ts_->setObjectName(QStringLiteral("ts"));
    ts_->setDrawBase(false);
    for (const TabPage& tab : kTabs) {
        const int index = ts_->addTab(QString::fromLatin1(tab.caption));
        ts_->setTabData(index, QString::fromLatin1(tab.key));
    }
    const int tabsHeight = ts_->sizeHint().height();
    ts_->setGeometry(strip.x(), strip.y(), strip.width(), tabsHeight);
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setGeometry(strip.x(), strip.y() + tabsHeight - 1, strip.width(),
                       strip.height() - tabsHeight + 1);
    panel->lower();
    for (std::size_t i = 0; i < pTabs_.size(); ++i) {
        pTabs_[i] = new QWidget(this);
        pTabs_[i]->setObjectName(QStringLiteral("pTabs%1").arg(i));
        pTabs_[i]->setGeometry(TwipsRect(kPageX, kPageY, kTabs[i].width, kTabs[i].height));
    }

    txtStatus_ = new StatusLog(pTabs_[0]);
    txtStatus_->setGeometry(TwipsRect(0, 0, 9015, 2775));
    setupPage_ = new SetupPage(pTabs_[1]);
    broadcastPage_ = new BroadcastPage(pTabs_[2]);
    badwordPage_ = new BadwordPage(pTabs_[3]);
    commandsPage_ = new CommandsPage(pTabs_[4]);
    miscPage_ = new MiscPage(pTabs_[5]);
    moderationPage_ = new ModerationPage(pTabs_[6]);
    journalPage_ = new JournalPage(pTabs_[7]);
    for (std::size_t i = 1; i < pTabs_.size(); ++i) {
        pTabs_[i]->findChild<QWidget*>()->setGeometry(0, 0, pTabs_[i]->width(),
                                                      pTabs_[i]->height());
    }
    setWindowIcon(QIcon(QStringLiteral(":/quorvane/icon.png")));
    new AccessKeyGuard(this);

    cmdApply_ = new QPushButton(QStringLiteral("Apply &new settings"), this);
    cmdApply_->setObjectName(QStringLiteral("cmdApply"));
    cmdApply_->setGeometry(TwipsRect(6840 + kAddedWidth, 3960, 1575, 375));
    cmdQuit_ = new QPushButton(QStringLiteral("&Quit"), this);
    cmdQuit_->setObjectName(QStringLiteral("cmdQuit"));
    cmdQuit_->setGeometry(TwipsRect(8520 + kAddedWidth, 3960, 975, 375));

    // Window load: caption, page 0 in view, the others out of view but still enabled until the
    // first tab selection. Out of view is hidden too: the keyboard focus never moves into a page
    // the admin cannot see.
    UpdateCaption();
    for (std::size_t i = 1; i < pTabs_.size(); ++i) {
        pTabs_[i]->move(TwipsToPixels(kPageOutOfView), TwipsToPixels(kPageY));
        pTabs_[i]->hide();
    }

    connect(ts_, &QTabBar::currentChanged, this, &FrmFrontend::OnTabSelected);
    connect(cmdApply_, &QPushButton::clicked, this, &FrmFrontend::OnApplyClicked);
    connect(cmdQuit_, &QPushButton::clicked, this, [this] {
        int cancel = 0;
        Form_Unload(cancel);
    });
    connect(setupPage_->cmdBrowse, &QPushButton::clicked, this, &FrmFrontend::OnBrowseClicked);
    connect(setupPage_->cmdTestConnection, &QPushButton::clicked, this,
            &FrmFrontend::OnTestConnectionClicked);
    connect(broadcastPage_->cmdBcastHelp, &QPushButton::clicked, this,
            [this] { ShowHelp(BroadcastHelpText()); });
    connect(commandsPage_->cmdCommandHelp, &QPushButton::clicked, this,
            [this] { ShowHelp(CommandHelpText()); });
    // The reaction takes effect at once, without Apply (and is saved by the next Apply).
    connect(badwordPage_, &BadwordPage::optBadwordMethodClicked, this, [this](int method) {
        if (bot_ != nullptr) {
            bot_->loaded.chat_swearbot_method = static_cast<std::int16_t>(method);
        }
    });
    // Ctrl+Tab alone steps to the next tab; Ctrl+Shift+Tab is a different key sequence.
    auto* nextTab = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    nextTab->setContext(Qt::WindowShortcut);
    connect(nextTab, &QShortcut::activated, this,
            [this] { ts_->setCurrentIndex((ts_->currentIndex() + 1) % kTabCount); });
}

FrmFrontend::~FrmFrontend() = default;

void FrmFrontend::AttachBot(Bot* bot) {
    bot_ = bot;
    pageCodePage_ = std::make_unique<CodePage>();
    document_ = std::make_unique<SettingsDocument>(bot->programFolder());
    document_->SetChangeListener([this] { UpdateCaption(); });
    commandEditor_ =
        new CommandEditor(*commandsPage_, *document_, bot->customCommands, *pageCodePage_,
                          [this](const StatusText& msg) { display(msg); });
    txtStatus_->SetCodePage(&bot->codePage);
    binding_ = std::make_unique<SettingsBinding>(
        SettingsPages{*setupPage_, *broadcastPage_, *badwordPage_, *commandsPage_, *miscPage_,
                      *moderationPage_, *journalPage_},
        *document_, *pageCodePage_, *commandEditor_);
    connect(commandsPage_->txtResponse, &QLineEdit::textChanged, this, [this] { UpdateCaption(); });
    OfferShippedLists(*badwordPage_, *moderationPage_, *bot,
                      QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString(),
                      [this](const StatusText& msg) { display(msg); });
    // The pages show the files as they are, whatever the core does.
    document_->Load();
    binding_->FillFromDocument();
    UpdateCaption();
}

void FrmFrontend::UpdateCaption() {
    QString caption = QStringLiteral("Quorvane v%1.%2.%3")
                          .arg(kVersionMajor)
                          .arg(kVersionMinor)
                          .arg(kVersionRevision);
    if (binding_ && binding_->PagesEdited()) {
        caption += QStringLiteral(" - changes not applied");
    }
    setWindowTitle(caption);
}

// A start shows the files anew on pages the admin has not changed; edited pages stay as they are.
void FrmFrontend::FillSettingsPages() {
    if (binding_) {
        binding_->RefreshFromFiles();
    }
}

void FrmFrontend::SetFeatureSwitches() {
    if (binding_) {
        binding_->SetFeatureSwitches();
    }
}

// The pages show the files, not what the core uses: a stop leaves them as they are.
void FrmFrontend::ResetSettingsPages() {}

bool FrmFrontend::PagesEdited() const {
    return binding_ && binding_->PagesEdited();
}

bool FrmFrontend::WriteSettings() {
    if (!document_) {
        return true;
    }
    const SettingsDocument::SaveResult saved = document_->Save();
    for (const SettingsProblem& problem : saved.problems) {
        display("> " + StatusText::FromSystem(problem.Text()));
    }
    refusedSave_ = saved.refused ? saved.problems : std::vector<SettingsProblem>{};
    return saved.ok();
}

// The start's corrections for one run are the core's: the pages keep showing the files.
void FrmFrontend::UntickRandomOrder() {}

void FrmFrontend::ShowBroadcastDelay(int) {}

// The editor lists the commands of the file through the document, not the core's table.
void FrmFrontend::FillCustCommandList() {}

void FrmFrontend::SaveCustCommandList() {
    if (commandEditor_ != nullptr) {
        commandEditor_->SaveCustCommandList();
    }
}

void FrmFrontend::chkBadwordDetect_Click() {
    badwordPage_->chkBadwordDetect_Click();
}

void FrmFrontend::chkBroadcasts_Click() {
    broadcastPage_->chkBroadcasts_Click();
}

void FrmFrontend::chkCommands_Click() {
    commandsPage_->chkCommands_Click();
}

void FrmFrontend::chkUsePBKick_Click() {
    miscPage_->chkUsePBKick_Click();
}

void FrmFrontend::OnBrowseClicked() {
    const std::optional<QString> chosen = platform::ShowOpenFileDialog(
        this, QStringLiteral("Select the log file"), QStringLiteral("Log files (*.log)"));
    if (chosen) {
        setupPage_->txtLogPath->setText(QDir::toNativeSeparators(*chosen));
    }
}

void FrmFrontend::OnTestConnectionClicked() {
    if (bot_ == nullptr) {
        return;
    }
    const StoredValue port =
        StoredSettingValue(key::cod_serverport, setupPage_->txtServerPort->text().toStdString());
    std::string found;
    if (!port.problem.empty()) {
        found = port.problem;
    } else {
        try {
            found = TestConnection(bot_->gateway,
                                   ToBytes(setupPage_->txtServerAddress->text(), *pageCodePage_),
                                   ToPortNumber(port.value),
                                   ToBytes(setupPage_->txtServerRcon->text(), *pageCodePage_));
        } catch (...) {
            found = CurrentError().description();
        }
    }
    display("Test connection: " + StatusText::FromSystem(found));
    QMessageBox box(QMessageBox::Information, QStringLiteral("Test connection"),
                    QString::fromStdString(found), QMessageBox::Ok, this);
    box.exec();
}

void FrmFrontend::ShowHelp(const std::string& text) {
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(kHelpTitle),
                    FromBytes(text, CodePage::Default()), QMessageBox::Ok, this);
    box.exec();
}

void FrmFrontend::display(const StatusText& msg) {
    txtStatus_->display(msg);
}

void FrmFrontend::SetApplyEnabled(bool enabled) {
    cmdApply_->setEnabled(enabled);
}

void FrmFrontend::LoadTimersWindow() {
    if (!frmTimers_) {
        frmTimers_ = std::make_unique<FrmTimers>();
    }
}

platform::DispatchObject& FrmFrontend::RconControl() {
    if (!frmCoD_) {
        frmCoD_ = std::make_unique<FrmCoD>();
    }
    return frmCoD_->rc();
}

void FrmFrontend::OnTabSelected(int index) {
    for (int i = 0; i < kTabCount; ++i) {
        QWidget* page = pTabs_[static_cast<std::size_t>(i)];
        const bool selected = i == index;
        page->move(TwipsToPixels(selected ? kPageX : kPageOutOfView), TwipsToPixels(kPageY));
        page->setEnabled(selected);
        page->setVisible(selected);
    }
}

bool FrmFrontend::FieldsReadyToSave() {
    if (!commandEditor_->ResolveEditedResponse()) {
        return false;
    }
    // The number checks run first, as when their fields are left: Apply from the keyboard leaves
    // none of them. Only fields the admin typed in are checked: a poll interval filled as "2.5"
    // is stored as it was.
    for (QLineEdit* field : {broadcastPage_->txtBroadcastDelay, commandsPage_->txtCommandDelay,
                             setupPage_->txtLogPollInteval}) {
        if (auto* check = field->findChild<NumberFieldCheck*>();
            check && field->isModified() && !check->Check()) {
            return false;
        }
    }
    const std::vector<FieldProblem> problems = binding_->CheckFields();
    if (problems.empty()) {
        return true;
    }
    QStringList lines;
    for (const FieldProblem& problem : problems) {
        lines << QString::fromStdString(problem.message);
        SettingsBinding::MarkBad(problem.field);
    }
    QWidget* first = problems.front().field;
    for (int i = 0; first != nullptr && i < kTabCount; ++i) {
        if (pTabs_[static_cast<std::size_t>(i)]->isAncestorOf(first)) {
            ts_->setCurrentIndex(i);
        }
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Input error"),
                    lines.join(QStringLiteral("\n")) + QStringLiteral("\n\nNothing was saved."),
                    QMessageBox::Ok, this);
    box.exec();
    if (first != nullptr) {
        first->setFocus();
    }
    return false;
}

void FrmFrontend::OfferReload(const std::vector<SettingsProblem>& problems) {
    QStringList lines;
    for (const SettingsProblem& problem : problems) {
        lines << QString::fromStdString(problem.Text());
    }
    const auto answer = QMessageBox::question(
        this, QStringLiteral("Settings changed on disk"),
        lines.join(QStringLiteral("\n")) +
            QStringLiteral("\n\nNothing was saved. Load the files again? The changes on the "
                           "pages are then lost."),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        document_->Load();
        binding_->FillFromDocument();
    }
}

void FrmFrontend::OnApplyClicked() {
    if (bot_ == nullptr || !FieldsReadyToSave()) {
        return;
    }
    const auto answer =
        QMessageBox::question(this, QStringLiteral("Restart"),
                              QStringLiteral("Quorvane will now save the settings and restart."),
                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    if (answer != QMessageBox::Ok) {
        return;
    }
    // A restart would start with files that do not hold what the admin entered.
    if (!WriteSettings()) {
        display("> The settings could not all be saved: Quorvane was not restarted");
        if (!refusedSave_.empty()) {
            OfferReload(refusedSave_);
        }
        return;
    }
    RestartWithNewSettings(*bot_, [this](const StatusText& msg) { display(msg); });
}

void FrmFrontend::Form_Unload(int& cancel) {
    QString text = QStringLiteral(
        "Quit Quorvane?\r\n(Note: any changed settings will not be saved until you press Apply)");
    if (binding_ && binding_->PagesEdited()) {
        text += QStringLiteral("\r\n\r\nChanged and not applied: ") +
                binding_->ChangedFields().join(QStringLiteral(", "));
    }
    const auto answer = QMessageBox::question(this, QStringLiteral("Quit"), text,
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) {
        cancel = 1;
        return;
    }
    display("Exiting...");
    frmCoD_.reset();
    // The program ends at once, also from inside a nested wait: nothing is saved, the core is not
    // stopped, and no destructor of a window still in use runs.
    std::fflush(nullptr);
    std::_Exit(0);
}

void FrmFrontend::showEvent(QShowEvent* event) {
    // The files as they are when the window opens, unless the admin has changed a page already.
    if (!shownBefore_ && binding_) {
        binding_->RefreshFromFiles();
    }
    shownBefore_ = true;
    QWidget::showEvent(event);
}

void FrmFrontend::closeEvent(QCloseEvent* event) {
    int cancel = 0;
    Form_Unload(cancel);
    if (cancel != 0) {
        event->ignore();
    }
}

}  // namespace quorvane
