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
#include "bot/ui/AccessKeyGuard.h"
#include "bot/ui/BadwordPage.h"
#include "bot/ui/BroadcastPage.h"
#include "bot/ui/CommandEditor.h"
#include "bot/ui/CommandsPage.h"
#include "bot/ui/FrmCoD.h"
#include "bot/ui/FrmTimers.h"
#include "bot/ui/HelpTexts.h"
#include "bot/ui/MiscPage.h"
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
}};

constexpr int kPageX = 360;
constexpr int kPageY = 600;
constexpr int kPageOutOfView = -20000;

}  // namespace

FrmFrontend::FrmFrontend() {
    setObjectName(QStringLiteral("frmFrontend"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(TwipsToPixels(9585), TwipsToPixels(4425));
    setFont(WindowFont());

    // The tab strip: the row of tabs at the top of its area, and a panel below them that frames
    // the pages.
    const QRect strip = TwipsRect(120, 120, 9375, 3735);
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
    for (std::size_t i = 1; i < pTabs_.size(); ++i) {
        pTabs_[i]->findChild<QWidget*>()->setGeometry(0, 0, pTabs_[i]->width(),
                                                      pTabs_[i]->height());
    }
    setWindowIcon(QIcon(QStringLiteral(":/quorvane/icon.png")));
    new AccessKeyGuard(this);

    cmdApply_ = new QPushButton(QStringLiteral("Apply &new settings"), this);
    cmdApply_->setObjectName(QStringLiteral("cmdApply"));
    cmdApply_->setGeometry(TwipsRect(6840, 3960, 1575, 375));
    cmdQuit_ = new QPushButton(QStringLiteral("&Quit"), this);
    cmdQuit_->setObjectName(QStringLiteral("cmdQuit"));
    cmdQuit_->setGeometry(TwipsRect(8520, 3960, 975, 375));

    // Window load: caption, page 0 in view, the others out of view but still enabled until the
    // first tab selection.
    setWindowTitle(QStringLiteral("Quorvane v%1.%2.%3")
                       .arg(kVersionMajor)
                       .arg(kVersionMinor)
                       .arg(kVersionRevision));
    for (std::size_t i = 1; i < pTabs_.size(); ++i) {
        pTabs_[i]->move(TwipsToPixels(kPageOutOfView), TwipsToPixels(kPageY));
    }

    connect(ts_, &QTabBar::currentChanged, this, &FrmFrontend::OnTabSelected);
    connect(cmdApply_, &QPushButton::clicked, this, &FrmFrontend::OnApplyClicked);
    connect(cmdQuit_, &QPushButton::clicked, this, [this] {
        int cancel = 0;
        Form_Unload(cancel);
    });
    connect(setupPage_->cmdBrowse, &QPushButton::clicked, this, &FrmFrontend::OnBrowseClicked);
    connect(broadcastPage_->cmdBcastHelp, &QPushButton::clicked, this,
            [this] { ShowHelp(BroadcastHelpText()); });
    connect(commandsPage_->cmdCommandHelp, &QPushButton::clicked, this,
            [this] { ShowHelp(CommandHelpText()); });
    // The reaction takes effect at once, without Apply.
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
    commandEditor_ = new CommandEditor(*commandsPage_, bot->customCommands, bot->codePage,
                                       [this](const StatusText& msg) { display(msg); });
    txtStatus_->SetCodePage(&bot->codePage);
    binding_ = std::make_unique<SettingsBinding>(
        SettingsPages{*setupPage_, *broadcastPage_, *badwordPage_, *commandsPage_, *miscPage_},
        *bot, *commandEditor_, [this](const StatusText& msg) { display(msg); });
    OfferShippedLists(*badwordPage_, *bot,
                      QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString(),
                      [this](const StatusText& msg) { display(msg); });
}

void FrmFrontend::FillSettingsPages() {
    if (binding_) {
        binding_->FillSettingsPages();
    }
}

void FrmFrontend::SetFeatureSwitches() {
    if (binding_) {
        binding_->SetFeatureSwitches();
    }
}

void FrmFrontend::ResetSettingsPages() {
    if (binding_) {
        binding_->ResetSettingsPages();
    }
}

bool FrmFrontend::PagesEdited() const {
    return binding_ && binding_->PagesEdited();
}

bool FrmFrontend::WriteSettings() {
    return !binding_ || binding_->WriteSettings();
}

void FrmFrontend::UntickRandomOrder() {
    broadcastPage_->chkUseRandomOrder->setChecked(false);
}

void FrmFrontend::ShowBroadcastDelay(int seconds) {
    broadcastPage_->txtBroadcastDelay->setText(QString::number(seconds));
}

void FrmFrontend::FillCustCommandList() {
    if (commandEditor_ != nullptr) {
        commandEditor_->FillCustCommandList();
    }
}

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
    }
}

void FrmFrontend::OnApplyClicked() {
    if (bot_ == nullptr) {
        return;
    }
    // The number checks run first, as when their fields are left: Apply from the keyboard leaves
    // none of them, and a field that fails would otherwise stop the writing of the pages. Only
    // fields the admin typed in are checked: a poll interval filled as "2.5" is stored as it was.
    for (QLineEdit* field : {broadcastPage_->txtBroadcastDelay, commandsPage_->txtCommandDelay,
                             setupPage_->txtLogPollInteval}) {
        if (auto* check = field->findChild<NumberFieldCheck*>(); check && field->isModified()) {
            check->Check();
        }
    }
    // settings.txt would keep the value only up to the quote.
    if (const std::optional<QString> field = binding_->FieldWithDoubleQuote()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Input error"),
                        QStringLiteral("%1 cannot hold a double quote (\"): the settings file has "
                                       "no way to store one. Nothing was saved.")
                            .arg(*field),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    const auto answer =
        QMessageBox::question(this, QStringLiteral("Restart"),
                              QStringLiteral("Quorvane will now save the settings and restart."),
                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    if (answer != QMessageBox::Ok) {
        return;
    }
    // A restart would fill the pages from the files, which do not hold what the admin entered.
    if (!WriteSettings()) {
        display("> The settings could not all be saved: Quorvane was not restarted");
        return;
    }
    RestartWithNewSettings(*bot_, [this](const StatusText& msg) { display(msg); });
}

void FrmFrontend::Form_Unload(int& cancel) {
    const auto answer = QMessageBox::question(
        this, QStringLiteral("Quit"),
        QStringLiteral("Quit Quorvane?\r\n(Note: any changed settings will not be saved until you "
                       "press Apply)"),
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

void FrmFrontend::closeEvent(QCloseEvent* event) {
    int cancel = 0;
    Form_Unload(cancel);
    if (cancel != 0) {
        event->ignore();
    }
}

}  // namespace quorvane
