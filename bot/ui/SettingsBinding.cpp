#include "bot/ui/SettingsBinding.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextDocument>
#include <algorithm>
#include <exception>
#include <functional>
#include <initializer_list>

#include "bot/app/Bot.h"
#include "bot/core/BotError.h"
#include "bot/core/Conversions.h"
#include "bot/core/SettingKeys.h"
#include "bot/core/TextFiles.h"
#include "bot/ui/BadwordPage.h"
#include "bot/ui/BroadcastPage.h"
#include "bot/ui/CommandEditor.h"
#include "bot/ui/CommandsPage.h"
#include "bot/ui/MiscPage.h"
#include "bot/ui/PageLayout.h"
#include "bot/ui/SetupPage.h"

namespace quorvane {
namespace {

// The list boxes hold one entry per line; the window's text uses line feeds, the files CR LF.
void SetBoxText(QPlainTextEdit* box, const QString& crlfText) {
    QString text = crlfText;
    box->setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

QString BoxText(const QPlainTextEdit* box) {
    return box->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

std::string Switch(const QCheckBox* box) {
    return box->isChecked() ? "1" : "0";
}

QString Number(int value) {
    return QString::number(value);
}

}  // namespace

QString ListBoxText(const std::string& path, const CodePage& codePage) {
    if (!FileExists(path)) {
        return {};
    }
    const std::vector<std::string> lines = SplitTextLines(ReadWholeFile(path));
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == 0) {
            text = lines[0];
        } else if (!lines[i].empty()) {
            text += "\r\n" + lines[i];
        }
    }
    return FromBytes(text, codePage);
}

std::string ListFileBytes(const QString& boxText, const CodePage& codePage) {
    if (boxText.isEmpty()) {
        return {};
    }
    std::string bytes;
    for (const QString& line : boxText.split(QStringLiteral("\r\n"))) {
        bytes += ToBytes(line, codePage) + "\r\n";
    }
    return bytes;
}

QString PollIntervalText(int milliseconds) {
    return QLocale::c().toString(milliseconds / 1000.0, 'g', 15);
}

std::string PollIntervalSetting(const QString& seconds) {
    bool ok = false;
    const double value = QLocale::c().toDouble(seconds.trimmed(), &ok);
    if (!ok) {
        throw BotError::TypeMismatch();
    }
    return QLocale::c().toString(value * 1000.0, 'g', 15).toStdString();
}

SettingsBinding::SettingsBinding(SettingsPages pages, Bot& bot, CommandEditor& editor,
                                 std::function<void(const StatusText&)> display)
    : p_(pages), bot_(bot), editor_(editor), display_(std::move(display)) {
    // Only what the admin does counts: typing, and clicks or keys on check boxes and options. The
    // binding's own filling sets texts and states without these signals, and list boxes are told
    // apart by the fill in progress.
    const auto edited = [this] {
        if (!filling_) {
            edited_ = true;
        }
    };
    for (QWidget* page : std::initializer_list<QWidget*>{&p_.setup, &p_.broadcast, &p_.badword,
                                                         &p_.commands, &p_.misc}) {
        for (QLineEdit* box : page->findChildren<QLineEdit*>()) {
            QObject::connect(box, &QLineEdit::textEdited, edited);
        }
        for (QPlainTextEdit* box : page->findChildren<QPlainTextEdit*>()) {
            QObject::connect(box, &QPlainTextEdit::textChanged, edited);
        }
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
            if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) {
                QObject::connect(button, &QAbstractButton::clicked, edited);
            }
        }
    }
}

std::string SettingsBinding::ListFile(const std::string& loadedPath,
                                      const SettingKey& fileKey) const {
    return ListFileOrDefault(loadedPath, FixTrailingSlash(bot_.programFolder()), fileKey);
}

void SettingsBinding::FillSettingsPages() {
    const FillInProgress fill(*this);
    const LoadedSettings& loaded = bot_.loaded;
    // A list file that cannot be read leaves its box empty and the rest of the pages is filled;
    // the first such failure goes to the caller afterwards.
    std::exception_ptr listFailure;
    const auto fillList = [&](QPlainTextEdit* box, const std::string& path, bool& unread) {
        unread = false;
        try {
            SetBoxText(box, ListBoxText(path, bot_.codePage));
        } catch (...) {
            box->clear();
            unread = true;
            listFailure = listFailure ? listFailure : std::current_exception();
        }
        box->document()->setModified(false);
    };
    fillList(p_.broadcast.txtBroadcasts, loaded.chat_ads_adsfile, broadcastsUnread_);
    fillList(p_.badword.txtBadwords, loaded.chat_swearbot_badwordfile, badwordsUnread_);
    p_.setup.txtLogPollInteval->setText(PollIntervalText(bot_.masterTimer.Interval()));
    p_.setup.txtLogPath->setText(QFile::decodeName(QByteArray::fromStdString(loaded.cod_logfile)));
    p_.setup.txtServerAddress->setText(FromBytes(loaded.cod_serverip, bot_.codePage));
    p_.setup.txtServerPort->setText(Number(loaded.cod_serverport));
    p_.setup.txtServerRcon->setText(FromBytes(loaded.cod_rconpassword, bot_.codePage));
    p_.misc.txtGlobalPrefix->setText(FromBytes(loaded.chat_global_prefix, bot_.codePage));
    p_.misc.chkUseTell->setChecked(loaded.chat_usetell);
    p_.broadcast.chkBroadcasts->setChecked(loaded.chat_ads_enabled);
    p_.broadcast.chkUseGlobalPrefix->setChecked(loaded.chat_ads_useprefix);
    p_.broadcast.chkUseRandomOrder->setChecked(loaded.chat_ads_randomorder);
    p_.broadcast.txtBroadcastDelay->setText(Number(loaded.chat_ads_interval));
    p_.badword.chkBadwordDetect->setChecked(loaded.chat_swearbot_enabled);
    p_.badword.chkPriv->setChecked(loaded.chat_swearbot_dontkickprivslots);
    p_.badword.chkBadNameKick->setChecked(loaded.chat_swearbot_kickforbadnames);
    p_.badword.optBadwordMethod[loaded.chat_swearbot_method == 0 ? 0 : 1]->setChecked(true);
    p_.badword.txtBadwordMsg->setText(FromBytes(loaded.chat_swearbot_message, bot_.codePage));
    p_.commands.chkCommands->setChecked(loaded.chat_customcommands_enabled);
    p_.commands.txtCommandDelay->setText(Number(loaded.chat_command_min_delay));
    p_.misc.chkSayWelcome->setChecked(loaded.chat_startup_msg);
    p_.misc.txtPBKickLength->setText(Number(loaded.game_pb_kicklength));
    p_.misc.chkAutoLogSetup->setChecked(loaded.game_autologsetup);
    if (listFailure) {
        std::rethrow_exception(listFailure);
    }
}

void SettingsBinding::SetFeatureSwitches() {
    const LoadedSettings& loaded = bot_.loaded;
    p_.badword.chkBadwordDetect->setChecked(loaded.chat_swearbot_enabled);
    p_.commands.chkCommands->setChecked(loaded.chat_customcommands_enabled);
    p_.broadcast.chkBroadcasts->setChecked(loaded.chat_ads_enabled);
    p_.misc.chkUsePBKick->setChecked(loaded.game_pb);
    p_.commands.chkCommands_Click();
    p_.broadcast.chkBroadcasts_Click();
    p_.badword.chkBadwordDetect_Click();
    p_.misc.chkUsePBKick_Click();
}

void SettingsBinding::ResetSettingsPages() {
    const FillInProgress fill(*this);
    p_.broadcast.txtBroadcasts->clear();
    p_.badword.txtBadwords->clear();
    // The poll interval and the command delay show their keys' defaults; the other built-in
    // values of the pages are the window's own.
    p_.setup.txtLogPollInteval->setText(
        PollIntervalText(ToWholeNumber16(key::log_interval.defaultValue)));
    p_.setup.txtLogPath->setText(QStringLiteral("C:\\CoD\\Uo\\games_mp.log"));
    p_.setup.txtServerAddress->setText(QStringLiteral("127.0.0.1"));
    p_.setup.txtServerPort->setText(QStringLiteral("28960"));
    p_.setup.txtServerRcon->setText(QStringLiteral("quillbox"));
    p_.misc.txtGlobalPrefix->setText(QStringLiteral("^4[^7Quorv^9ane^4]^7 - "));
    p_.misc.chkUseTell->setChecked(false);
    p_.broadcast.chkBroadcasts->setChecked(true);
    p_.broadcast.chkUseGlobalPrefix->setChecked(true);
    p_.broadcast.chkUseRandomOrder->setChecked(false);
    p_.broadcast.txtBroadcastDelay->setText(QStringLiteral("0"));
    p_.badword.chkBadwordDetect->setChecked(true);
    p_.badword.chkPriv->setChecked(false);
    p_.badword.chkBadNameKick->setChecked(true);
    p_.badword.optBadwordMethod[0]->setChecked(true);
    p_.badword.txtBadwordMsg->clear();
    p_.commands.chkCommands->setChecked(true);
    p_.commands.txtCommandDelay->setText(
        QString::fromLatin1(key::chat_command_min_delay.defaultValue));
    p_.misc.chkUsePBKick->setChecked(true);
}

std::optional<QString> SettingsBinding::FieldWithDoubleQuote() const {
    const std::pair<const QLineEdit*, const char*> fields[] = {
        {p_.setup.txtLogPath, "Location of game logfile"},
        {p_.setup.txtServerAddress, "Server address"},
        {p_.setup.txtServerPort, "Server port"},
        {p_.setup.txtServerRcon, "Rcon password"},
        {p_.badword.txtBadwordMsg, "Bad word message"},
        {p_.misc.txtGlobalPrefix, "Global chat prefix"},
        {p_.misc.txtPBKickLength, "PB kick length"},
    };
    for (const auto& [field, name] : fields) {
        if (field->text().contains(QLatin1Char('"'))) {
            return QString::fromLatin1(name);
        }
    }
    return std::nullopt;
}

bool SettingsBinding::WriteSettings() {
    SettingsStore& settings = bot_.settings;
    const LoadedSettings& loaded = bot_.loaded;
    const auto text = [this](const QLineEdit* box) { return ToBytes(box->text(), bot_.codePage); };
    // Every step runs; a failure is reported with the file or key it concerns, each report once
    // (a settings file that cannot be written fails every key after it the same way).
    bool allWritten = true;
    std::vector<std::string> reported;
    const auto step = [&](const std::string& what, const std::function<void()>& action) {
        try {
            action();
        } catch (...) {
            allWritten = false;
            const BotError error = CurrentError();
            const std::string message =
                error.number() == kErrDeviceIO
                    ? "> " + error.description()
                    : "> Could not save " + what + ": " + NumberAndDescription(error);
            if (std::find(reported.begin(), reported.end(), message) == reported.end()) {
                reported.push_back(message);
                display_(StatusText::FromSystem(message));
            }
        }
    };
    const auto set = [&](const SettingKey& key, const std::string& value) {
        step(key.name, [&] { settings.Set(key, value); });
    };
    // A list box whose file could not be read shows nothing of it: the file is rewritten only
    // once the admin has typed into the box.
    const auto writeList = [&](const QPlainTextEdit* box, bool unread, const std::string& path) {
        if (!unread || box->document()->isModified()) {
            step(path, [&] {
                WriteFileAtomically(path, ListFileBytes(BoxText(box), bot_.codePage), false);
            });
        }
    };
    set(key::cod_logfile, QFile::encodeName(p_.setup.txtLogPath->text()).toStdString());
    set(key::cod_serverip, text(p_.setup.txtServerAddress));
    set(key::cod_serverport, text(p_.setup.txtServerPort));
    set(key::cod_rconpassword, text(p_.setup.txtServerRcon));
    step(key::log_interval.name, [&] {
        settings.Set(key::log_interval, PollIntervalSetting(p_.setup.txtLogPollInteval->text()));
    });
    set(key::chat_ads_enabled, Switch(p_.broadcast.chkBroadcasts));
    set(key::chat_ads_randomorder, Switch(p_.broadcast.chkUseRandomOrder));
    set(key::chat_ads_useprefix, Switch(p_.broadcast.chkUseGlobalPrefix));
    set(key::chat_ads_interval, text(p_.broadcast.txtBroadcastDelay));
    writeList(p_.broadcast.txtBroadcasts, broadcastsUnread_,
              ListFile(loaded.chat_ads_adsfile, key::chat_ads_adsfile));
    set(key::chat_swearbot_enabled, Switch(p_.badword.chkBadwordDetect));
    set(key::chat_swearbot_dontkickprivslots, Switch(p_.badword.chkPriv));
    set(key::chat_swearbot_kickforbadnames, Switch(p_.badword.chkBadNameKick));
    set(key::chat_swearbot_method, std::to_string(loaded.chat_swearbot_method));
    set(key::chat_swearbot_message, text(p_.badword.txtBadwordMsg));
    writeList(p_.badword.txtBadwords, badwordsUnread_,
              ListFile(loaded.chat_swearbot_badwordfile, key::chat_swearbot_badwordfile));
    set(key::chat_command_min_delay, text(p_.commands.txtCommandDelay));
    set(key::chat_customcommands_enabled, Switch(p_.commands.chkCommands));
    step(bot_.customCommands.CommandFile(), [&] { editor_.SaveCustCommandList(); });
    editor_.FillCustCommandList();
    set(key::chat_global_prefix, text(p_.misc.txtGlobalPrefix));
    set(key::chat_startup_msg, Switch(p_.misc.chkSayWelcome));
    set(key::chat_usetell, Switch(p_.misc.chkUseTell));
    set(key::game_pb, Switch(p_.misc.chkUsePBKick));
    set(key::game_pb_kicklength, text(p_.misc.txtPBKickLength));
    set(key::game_autologsetup, Switch(p_.misc.chkAutoLogSetup));
    return allWritten;
}

}  // namespace quorvane
