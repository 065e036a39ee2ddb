/*
 * Keeps the settings pages and the settings document in step. Three tables tie each line edit,
 * check box and list box to its key or list file, and the two method options are tied to
 * chat_swearbot_method. FillFromDocument writes the document into the controls with filling_ set
 * and remembers what each field was filled with. After that, each change a control signals is
 * stored in the document at once, so the document's dirty flags tell what the pages changed.
 * CheckFields tests the pages before a save; MarkBad sets a field's mark and the text-change
 * handler clears it.
 */
#include "bot/ui/SettingsBinding.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "bot/core/CodePage.h"
#include "bot/core/Conversions.h"
#include "bot/core/SettingCheck.h"
#include "bot/core/SettingKeys.h"
#include "bot/core/TextFiles.h"
#include "bot/ui/BadwordPage.h"
#include "bot/ui/BroadcastPage.h"
#include "bot/ui/CommandEditor.h"
#include "bot/ui/CommandsPage.h"
#include "bot/ui/JournalPage.h"
#include "bot/ui/MiscPage.h"
#include "bot/ui/ModerationPage.h"
#include "bot/ui/PageLayout.h"
#include "bot/ui/SetupPage.h"

namespace quorvane {
namespace {

// The list boxes hold one entry per line; the window's text uses line feeds, the files CR LF.
QString BoxText(const QPlainTextEdit* box) {
    // Example: lines a and b give a, CR LF, b, with no line end after the last. That is the form
    // the fill keeps in filled, so an untouched box compares equal.
    return box->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

bool IsOn(const std::string& value) {
    try {
        // Any value ToSwitch rejects counts as off, so a bad value shows as an unticked box.
        return ToSwitch(value);
    } catch (...) {
        return false;
    }
}

QString Tip(const SettingKey& key) {
    // The key's help text, followed by the key's name in parentheses.
    return QString::fromUtf8(key.help) + QStringLiteral(" (%1)").arg(QString::fromLatin1(key.name));
}

}  // namespace

QString ListBoxText(const std::string& bytes, const CodePage& codePage) {
    // Example: a, an empty line and b give a CR LF b. The byte order mark is removed before the
    // split, the first line is kept even when empty, and later empty lines are dropped.
    const std::vector<std::string> lines = SplitTextLines(WithoutByteOrderMark(bytes));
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
    // An empty box makes an empty file, not a single line end.
    if (boxText.isEmpty()) {
        return {};
    }
    std::string bytes;
    for (const QString& line : boxText.split(QStringLiteral("\r\n"))) {
        // Every line, the last one too, ends with CR LF: lines a and b become a CR LF b CR LF.
        bytes += ToBytes(line, codePage) + "\r\n";
    }
    return bytes;
}

SettingsBinding::SettingsBinding(SettingsPages pages, SettingsDocument& document,
                                 CodePage& codePage, CommandEditor& editor)
    : QObject(&pages.setup), p_(pages), document_(document), codePage_(codePage), editor_(editor) {
    // Each entry holds a control, its key and whether the value is a file path, plus two slots
    // FillFromDocument sets to what the field was given.
    texts_ = {
        {p_.setup.txtLogPath, &key::cod_logfile, true, {}, {}},
        {p_.setup.txtServerAddress, &key::cod_serverip, false, {}, {}},
        {p_.setup.txtServerPort, &key::cod_serverport, false, {}, {}},
        {p_.setup.txtServerRcon, &key::cod_rconpassword, false, {}, {}},
        {p_.setup.txtLogPollInteval, &key::log_interval, false, {}, {}},
        {p_.broadcast.txtBroadcastDelay, &key::chat_ads_interval, false, {}, {}},
        {p_.badword.txtBadwordMsg, &key::chat_swearbot_message, false, {}, {}},
        {p_.commands.txtCommandDelay, &key::chat_command_min_delay, false, {}, {}},
        {p_.misc.txtGlobalPrefix, &key::chat_global_prefix, false, {}, {}},
        {p_.misc.txtPBKickLength, &key::game_pb_kicklength, false, {}, {}},
        {p_.misc.txtCodePage, &key::cod_codepage, false, {}, {}},
        {p_.moderation.txtKickAfter, &key::chat_swearbot_kickafter, false, {}, {}},
        {p_.moderation.txtForgetAfter, &key::chat_swearbot_forgetafter, false, {}, {}},
        {p_.moderation.txtBanMinutes, &key::chat_swearbot_banminutes, false, {}, {}},
        {p_.moderation.txtAllowFile, &key::chat_swearbot_allowfile, true, {}, {}},
        {p_.journal.txtWebhookUrl, &key::notify_webhook_url, false, {}, {}},
        {p_.journal.txtAdsFile, &key::chat_ads_adsfile, true, {}, {}},
        {p_.journal.txtBadwordFile, &key::chat_swearbot_badwordfile, true, {}, {}},
        {p_.journal.txtCommandsFile, &key::chat_customcommandsfile, true, {}, {}},
    };
    switches_ = {
        {p_.misc.chkUseTell, &key::chat_usetell},
        {p_.broadcast.chkBroadcasts, &key::chat_ads_enabled},
        {p_.broadcast.chkUseGlobalPrefix, &key::chat_ads_useprefix},
        {p_.broadcast.chkUseRandomOrder, &key::chat_ads_randomorder},
        {p_.badword.chkBadwordDetect, &key::chat_swearbot_enabled},
        {p_.badword.chkPriv, &key::chat_swearbot_dontkickprivslots},
        {p_.badword.chkBadNameKick, &key::chat_swearbot_kickforbadnames},
        {p_.commands.chkCommands, &key::chat_customcommands_enabled},
        {p_.misc.chkSayWelcome, &key::chat_startup_msg},
        {p_.misc.chkUsePBKick, &key::game_pb},
        {p_.misc.chkAutoLogSetup, &key::game_autologsetup},
        {p_.moderation.chkWholeWords, &key::chat_swearbot_wholewords},
        {p_.moderation.chkNormalise, &key::chat_swearbot_normalise},
        {p_.moderation.chkWelcomePlayers, &key::chat_welcomeplayers},
        {p_.journal.chkJournal, &key::journal_enabled},
        {p_.journal.chkNotifyWarnings, &key::notify_warnings},
    };
    // Each entry holds a list box, its file and the name CheckFields uses in its messages, plus
    // two slots for what the box was filled with.
    lists_ = {
        {p_.broadcast.txtBroadcasts, SettingsList::kBroadcasts, "Broadcasts", {}, {}},
        {p_.badword.txtBadwords, SettingsList::kBadWords, "Badword list", {}, {}},
        {p_.moderation.txtAllowedWords, SettingsList::kAllowedWords, "Allowed words", {}, {}},
    };
    for (const TextField& field : texts_) {
        field.box->setToolTip(Tip(*field.key));
    }
    for (const SwitchField& field : switches_) {
        field.box->setToolTip(Tip(*field.key));
    }
    for (const ListField& field : lists_) {
        field.box->setToolTip(Tip(ListFileKey(field.list)));
    }
    // The method is stored as the option's index, so both options share the key's tool tip.
    for (QRadioButton* option : p_.badword.optBadwordMethod) {
        option->setToolTip(Tip(key::chat_swearbot_method));
    }
    // Connected only once the tables are complete, since the handlers find their field by index
    // and the tables must keep their size from here on.
    Connect();
}

void SettingsBinding::Connect() {
    // Every change of a control goes into the document; the fill's own changes do not count.
    for (std::size_t i = 0; i < texts_.size(); ++i) {
        // Any change, even one made by the fill, clears MarkBad's background; the text is stored
        // only when the fill is not running.
        connect(texts_[i].box, &QLineEdit::textChanged, this, [this, i] {
            texts_[i].box->setStyleSheet({});
            if (!filling_) {
                Store(texts_[i]);
            }
        });
    }
    for (std::size_t i = 0; i < switches_.size(); ++i) {
        connect(switches_[i].box, &QCheckBox::toggled, this, [this, i](bool on) {
            if (!filling_) {
                document_.SetValue(*switches_[i].key, on ? "1" : "0");
            }
        });
    }
    for (std::size_t i = 0; i < lists_.size(); ++i) {
        connect(lists_[i].box, &QPlainTextEdit::textChanged, this, [this, i] {
            if (!filling_) {
                Store(lists_[i]);
            }
        });
    }
    for (int method = 0; method < 2; ++method) {
        connect(p_.badword.optBadwordMethod[static_cast<std::size_t>(method)],
                &QRadioButton::toggled, this, [this, method](bool on) {
                    // Changing the choice fires toggled on both options; only the one turned on
                    // stores its index, 0 or 1.
                    if (on && !filling_) {
                        document_.SetValue(key::chat_swearbot_method, std::to_string(method));
                    }
                });
    }
}

void SettingsBinding::Store(const TextField& field) {
    const QString text = field.box->text();
    std::string value;
    if (text == field.filled) {
        // Untouched, or typed back: the value as read, whatever its form in the file.
        value = field.filledValue;
    } else if (field.path) {
        // A path is stored in Qt's local file-name encoding, not in the server's code page.
        value = QFile::encodeName(text).toStdString();
    } else if (field.key->storedPerShown != 1) {
        // Fields whose shown and stored values differ go through StoredSettingValue. Only its
        // value is taken here; CheckFields reports its problem.
        value = StoredSettingValue(*field.key, text.toStdString()).value;
    } else {
        // Any other text is stored as bytes of the server's code page.
        value = ToBytes(text, codePage_);
    }
    document_.SetValue(*field.key, value);
}

void SettingsBinding::Store(const ListField& field) {
    const QString text = BoxText(field.box);
    // An untouched box writes back the bytes it was filled from, so a byte order mark and empty
    // lines in the file are kept.
    document_.SetListBytes(
        field.list, text == field.filled ? field.filledBytes : ListFileBytes(text, codePage_));
}

void SettingsBinding::FillFromDocument() {
    filling_ = true;
    try {
        // The code page is read first because every text and list below is decoded with it. A name
        // CodePage::Named rejects falls back to the default code page.
        codePage_ = CodePage::Named(document_.Value(key::cod_codepage));
    } catch (...) {
        codePage_ = CodePage::Default();
    }
    for (TextField& field : texts_) {
        field.filledValue = document_.Value(*field.key);
        if (field.path) {
            field.filled = QFile::decodeName(QByteArray::fromStdString(field.filledValue));
        } else if (field.key->storedPerShown != 1) {
            field.filled = QString::fromStdString(ShownSettingValue(*field.key, field.filledValue));
        } else {
            field.filled = FromBytes(field.filledValue, codePage_);
        }
        field.box->setText(field.filled);
        field.box->setModified(false);
    }
    for (const SwitchField& field : switches_) {
        field.box->setChecked(IsOn(document_.Value(*field.key)));
    }
    bool kick = false;
    try {
        // Method 0 selects the first option. Any other number, or text that is not a number,
        // selects the second: "0" picks optBadwordMethod[0], "2" picks optBadwordMethod[1].
        kick = ToWholeNumber16(document_.Value(key::chat_swearbot_method)) == 0;
    } catch (...) {
    }
    p_.badword.optBadwordMethod[kick ? 0 : 1]->setChecked(true);
    for (ListField& field : lists_) {
        field.filledBytes = document_.ListBytes(field.list);
        field.filled = ListBoxText(field.filledBytes, codePage_);
        field.box->setPlainText(
            QString(field.filled).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        field.box->document()->setModified(false);
    }
    // The command editor fills itself from the same document while filling_ is still set.
    editor_.FillFromDocument();
    filling_ = false;
    // The enabling rules run after filling_ is cleared. They only enable or disable controls, so
    // they store nothing.
    SetFeatureSwitches();
}

bool SettingsBinding::RefreshFromFiles() {
    // Loading over the pages would lose edits not yet saved, so the reload is refused while any
    // are held.
    if (PagesEdited()) {
        return false;
    }
    document_.Load();
    FillFromDocument();
    return true;
}

void SettingsBinding::SetFeatureSwitches() {
    // The four master boxes' rules run again, since a state set in code does not fire the clicked
    // signal that runs them.
    p_.commands.chkCommands_Click();
    p_.broadcast.chkBroadcasts_Click();
    p_.badword.chkBadwordDetect_Click();
    p_.misc.chkUsePBKick_Click();
}

bool SettingsBinding::PagesEdited() const {
    // The document's dirty flags cover each control bound here; the command response is tracked by
    // the editor itself.
    return document_.IsDirty() || editor_.ResponseEdited();
}

QStringList SettingsBinding::ChangedFields() const {
    QStringList changed;
    // Changed keys come first, by label in kSettingKeys order, then changed lists by file name,
    // then the response.
    for (const SettingKey* key : kSettingKeys) {
        if (document_.IsDirty(*key)) {
            changed << QString::fromUtf8(key->label);
        }
    }
    for (SettingsList list : kSettingsLists) {
        if (document_.IsDirty(list)) {
            changed << QString::fromStdString(document_.ListFileName(list));
        }
    }
    if (editor_.ResponseEdited()) {
        changed << QStringLiteral("the response on the Ingame commands page");
    }
    return changed;
}

std::vector<FieldProblem> SettingsBinding::CheckFields() const {
    std::vector<FieldProblem> problems;
    // What the admin typed, before it became the document's bytes.
    for (const TextField& field : texts_) {
        const QString text = field.box->text();
        // Unchanged fields and paths skip the check of the typed text; CheckAll below still checks
        // their stored values.
        if (text == field.filled || field.path) {
            continue;
        }
        const std::string utf8 = text.toStdString();
        if (field.key->storedPerShown != 1) {
            const StoredValue stored = StoredSettingValue(*field.key, utf8);
            if (!stored.problem.empty()) {
                problems.push_back({field.box, stored.problem});
            }
        } else if (const auto problem =
                       CheckCodePageText(SettingFieldText(*field.key, utf8), utf8, codePage_)) {
            problems.push_back({field.box, *problem});
        }
    }
    for (const ListField& field : lists_) {
        const QString text = BoxText(field.box);
        if (text == field.filled) {
            continue;
        }
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        // Lines count from 1 in the message, and only the first bad line of each box is reported.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const std::string utf8 = lines[i].toStdString();
            const std::string what = std::string(field.name) + " (" +
                                     document_.ListFileName(field.list) + ") line " +
                                     std::to_string(i + 1) + " \"" + utf8 + '"';
            if (const auto problem = CheckCodePageText(what, utf8, codePage_)) {
                problems.push_back({field.box, *problem});
                break;
            }
        }
    }
    for (const SettingsProblem& problem : document_.CheckAll()) {
        QWidget* box = nullptr;
        for (const TextField& field : texts_) {
            // The last field with the problem's key gives the box. A key with no line edit or
            // check box here leaves it null.
            box = field.key == problem.key ? field.box : box;
        }
        for (const SwitchField& field : switches_) {
            box = field.key == problem.key ? field.box : box;
        }
        const bool known = std::any_of(problems.begin(), problems.end(),
                                       [box](const FieldProblem& p) { return p.field == box; });
        // A box that already has a problem from the typed-text checks gets no second one; a
        // problem with no box is always added.
        if (!known || box == nullptr) {
            problems.push_back({box, problem.message});
        }
    }
    return problems;
}

void SettingsBinding::MarkBad(QWidget* field) {
    if (auto* box = qobject_cast<QLineEdit*>(field)) {
        // Only line edits are marked; the mark stays until that field's text next changes.
        box->setStyleSheet(QStringLiteral("QLineEdit { background: #ffd6d6; }"));
    }
}

}  // namespace quorvane
